// The installer in a real pseudo-terminal: keys typed without echo, the
// batch programs run as children with the terminal given back to them,
// and the terminal as it was once the installer has ended, also when it is
// interrupted at a prompt.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/gtest/platform_test.h"
#include "tests/support/pty_session.h"
#include "tests/support/sample_distribution.h"

namespace fs = std::filesystem;

namespace {

class InstallOnPty : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = make_temp_dir("pty_install");
        ASSERT_FALSE(root_.empty());
        target_ = (root_ / "target").string();
        put_host_dir(target_);
        std::string error;
        ASSERT_TRUE(sample::build_sample_distribution(
            (root_ / "dist").string(), {sample::Edition::DESIGN, 24}, &disks_, &error))
            << error;
    }
    void TearDown() override { remove_host_tree(root_); }

    bool start() {
        std::string comspec = QUORVEL_COMMAND_PATH;
        std::vector<std::string> env = {
            "DOS_DRIVE_C=" + target_, "DOS_DRIVE_A=" + sample::changer_drive(disks_, true),
            "COMSPEC=" + comspec,     "TERM=xterm-256color",
            "LANG=C.UTF-8",           "LC_ALL=C.UTF-8",
            "PATH=/usr/bin:/bin"};
        return session.start(INSTALL_PATH, {}, env, target_);
    }

    void expect_given_back() {
        struct termios now = session.modes();
        EXPECT_TRUE(ptytest::modes_are_cooked(now));
        EXPECT_EQ(now.c_lflag, session.initial_modes().c_lflag);
        EXPECT_EQ(now.c_iflag, session.initial_modes().c_iflag);
        EXPECT_FALSE(session.screen().mouse_reporting());
    }

    fs::path root_;
    std::string target_;
    sample::DiskSet disks_;
    ptytest::PtySession session;
};

TEST_F(InstallOnPty, TypedAnswersInstallAndTheTerminalIsGivenBack) {
    ASSERT_TRUE(start());
    // Typed ahead, one key at a time, as a user at the keyboard would. The
    // terminal is looked at while the installer asks (not while a batch
    // program's command processor, a child of its own, has it).
    ASSERT_TRUE(session.wait_for_text("or (0) to cancel installation ?", 30000))
        << session.screen().dump();
    for (char key : std::string("1 1Y0   ")) {
        session.read_for(150, 100);
        if (key == '1' && !session.screen().shows("Please place DISK")) {
            EXPECT_FALSE(ptytest::modes_are_cooked(session.modes()));  // no echo while asking
        }
        session.send(std::string(1, key));
    }
    ASSERT_TRUE(session.wait_for_text("Finished... PLEASE READ THE MANUAL", 60000))
        << session.screen().dump();
    EXPECT_EQ(session.wait_exit(10000), 0);
    expect_given_back();
    EXPECT_TRUE(fs::exists(fs::path(target_) / "DESIGN.BAT"));
}

// Alt with a key at each prompt is an extended key, which the prompts
// ignore. It came as Esc and the key: Alt+0 at the first prompt cancelled,
// Alt+Y at the plan screen gave up (status 4), Alt+X at a disk prompt
// ended the half-done install (status 0).
TEST_F(InstallOnPty, AltKeysAtThePromptsAreIgnored) {
    struct Step {
        const char* prompt;
        const char* alt;
        const char* answer;
    };
    const Step steps[] = {
        {"or (0) to cancel installation ?", "\0330", "1"},
        {"Press <SPACE BAR> when ready", "\x1b ", " "},  // Alt+Space: nothing at all
        {"(0) UNSURE ?", "\0331", "1"},
        {"Press the <Esc> key to cancel: ?", "\x1by", "Y"},
        {"INCH SETUP (0)", "\0331", "0"},
        // Any key but Esc goes on at a disk prompt, an extended key too.
        {"Please place DISK #2 in drive A:", "\x1bx", ""},
        {"Please place DISK #3 in drive A:", "\x1bX", ""},
        {"Please place DISK #4 in drive A:", "", " "},
    };
    ASSERT_TRUE(start());
    for (const Step& step : steps) {
        ASSERT_TRUE(session.wait_for_text(step.prompt, 30000)) << step.prompt << "\n"
                                                               << session.screen().dump();
        session.read_for(100, 100);
        session.send(step.alt);
        session.read_for(300, 300);
        ASSERT_TRUE(session.running()) << step.prompt << "\n" << session.screen().dump();
        EXPECT_FALSE(session.screen().shows("Sorry I couldn't help you"));
        if (step.answer[0] != '\0') {
            EXPECT_TRUE(session.screen().shows(step.prompt)) << session.screen().dump();
            session.send(step.answer);
        }
    }
    ASSERT_TRUE(session.wait_for_text("Finished... PLEASE READ THE MANUAL", 60000))
        << session.screen().dump();
    EXPECT_EQ(session.wait_exit(10000), 0);
    expect_given_back();
    EXPECT_TRUE(fs::exists(fs::path(target_) / "DESIGN.BAT"));
}

// The 80 x 24 window that xterm and tmux open with is enough: the screens
// scroll at its last row, no notice asks for a larger window, and each
// screen's rows go up into the terminal's history when the next comes.
TEST_F(InstallOnPty, InstallsInAWindowOf24Rows) {
    session.set_size(24, 80);
    ASSERT_TRUE(start());
    for (char key : std::string("1 1Y0   ")) {
        session.read_for(150, 100);
        session.send(std::string(1, key));
    }
    ASSERT_TRUE(session.wait_for_text("Finished... PLEASE READ THE MANUAL", 60000))
        << session.screen().dump();
    EXPECT_EQ(session.wait_exit(10000), 0);
    expect_given_back();
    EXPECT_EQ(session.output().find("Please make the window"), std::string::npos);
    EXPECT_EQ(session.output().find("\x1b[25;"), std::string::npos);  // no row 25
    EXPECT_FALSE(session.screen().scrollback().empty());
    EXPECT_TRUE(fs::exists(fs::path(target_) / "DESIGN.BAT"));
}

TEST_F(InstallOnPty, InterruptAtAPromptGivesTheTerminalBack) {
    ASSERT_TRUE(start());
    session.read_for(1500, 500);
    EXPECT_FALSE(ptytest::modes_are_cooked(session.modes()));
    session.send("\x03");  // Ctrl+C
    EXPECT_EQ(session.wait_exit(10000), 128 + SIGINT);
    expect_given_back();
}

}  // namespace
