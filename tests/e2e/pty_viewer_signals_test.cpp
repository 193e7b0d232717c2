// DRAVELIN's viewer, waiting for a key on a real pseudo-terminal, ended by a
// signal: a fault's signal (SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL) gives
// the terminal back (modes, mouse reporting, the alternate screen, colours,
// the cursor) and the program dies by that signal; an ending signal
// (SIGTERM, SIGHUP, SIGINT, SIGPIPE) also takes the viewer's index file
// REVIEW.$$$ with it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/ansi_writer.h"
#include "tests/support/gtest/platform_test.h"
#include "tests/support/host_files.h"
#include "tests/support/pty_session.h"
#include "tests/support/tagged_writer.h"
#include "tests/support/under_sanitizer.h"

namespace {

// Where the last `on` sequence lies, and whether an `off` one follows it.
bool left_after(const std::string& output, const std::string& on, const std::string& off) {
    size_t last_on = output.rfind(on);
    if (last_on == std::string::npos) return true;
    return output.find(off, last_on) != std::string::npos;
}

class ViewerSignals : public ::testing::Test {
  protected:
    void SetUp() override {
        // The faults' default action would leave core files behind.
        struct rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        dir_ = make_temp_dir("pty_viewer_signals");
        ASSERT_FALSE(dir_.empty());
        put_host_file(dir_ + "/PMATRIAL.DAT",
                      tagged::Writer().name_data_bare("MATERIAL", "Materials").bytes());
        for (int i = 1; i <= 30; ++i) {
            char number[8];
            std::snprintf(number, sizeof number, "%02d", i);
            put_host_file(
                dir_ + "/PD" + number + ".DAT",
                tagged::Writer()
                    .name_data_bare(std::string("PD") + number, std::string("Door ") + number)
                    .bytes());
        }
    }
    void TearDown() override { remove_host_tree(dir_); }

    // Starts DRAVELIN with the mouse on and waits for the viewer.
    bool start_viewer(ptytest::PtySession* session) {
        std::vector<std::string> env = {"DOS_DRIVE_C=" + dir_, "TERM=xterm-256color",
                                        "LANG=C.UTF-8",        "LC_ALL=C.UTF-8",
                                        "HOME=" + dir_,        "PATH=/usr/bin:/bin"};
        if (!session->start(DRAVELIN_PATH, {}, env, dir_)) return false;
        return session->wait_for_text("Use Arrows to move", 15000);
    }

    void expect_given_back(const ptytest::PtySession& session) {
        struct termios now = session.modes();
        EXPECT_TRUE(ptytest::modes_are_cooked(now));
        EXPECT_EQ(now.c_lflag, session.initial_modes().c_lflag);
        EXPECT_EQ(now.c_iflag, session.initial_modes().c_iflag);
        EXPECT_FALSE(session.screen().mouse_reporting());
        const std::string& output = session.output();
        EXPECT_TRUE(left_after(output, "\x1b[?1049h", "\x1b[?1049l"));  // the alternate screen
        EXPECT_TRUE(left_after(output, "\x1b[?25l", "\x1b[?25h"));      // the cursor
        // The viewer's colours, then the terminal's own again.
        size_t last_colour = output.rfind("\x1b[3");
        ASSERT_NE(last_colour, std::string::npos);
        EXPECT_NE(output.find(ansi::COLOURS_OFF, last_colour), std::string::npos);
    }

    bool index_exists() const { return host_exists(dir_ + "/REVIEW.$$$"); }

    std::string dir_;
};

TEST_F(ViewerSignals, FaultSignalsGiveTheTerminalBackAndEndTheProgramByThemselves) {
    for (int signal_number : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        SCOPED_TRACE(strsignal(signal_number));
        ptytest::PtySession session;
        ASSERT_TRUE(start_viewer(&session)) << session.screen().dump();
        EXPECT_TRUE(session.screen().mouse_reporting());
        EXPECT_FALSE(ptytest::modes_are_cooked(session.modes()));
        session.signal(signal_number);
        int status = session.wait_exit(10000);
#ifdef UNDER_SANITIZER
        // The sanitizer's own handler, chained to, reports the fault and
        // ends the program in its own way.
        EXPECT_NE(status, 0);
        EXPECT_NE(status, -1);
#else
        EXPECT_EQ(status, 128 + signal_number);
#endif
        session.read_for(200, 50);
        expect_given_back(session);
    }
}

TEST_F(ViewerSignals, EndingSignalsRemoveTheViewersIndex) {
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGPIPE}) {
        SCOPED_TRACE(strsignal(signal_number));
        ptytest::PtySession session;
        ASSERT_TRUE(start_viewer(&session)) << session.screen().dump();
        ASSERT_TRUE(index_exists());
        session.signal(signal_number);
        EXPECT_EQ(session.wait_exit(10000), 128 + signal_number);
        session.read_for(200, 50);
        expect_given_back(session);
        EXPECT_FALSE(index_exists());
        // The report stays: it is the user's.
        EXPECT_TRUE(host_exists(dir_ + "/DRAVELIN.TXT"));
    }
}

}  // namespace
