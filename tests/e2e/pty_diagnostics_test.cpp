// Lines for standard error while the console draws on the same terminal:
// held until the terminal is given back, so that the screen is not
// garbled, then written once each below what the program left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/pty_session.h"
#include "tests/support/sample_distribution.h"

namespace fs = std::filesystem;

namespace {

size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(DiagnosticsOnPty, WrongDiskLinesWaitForTheTerminalToBeGivenBack) {
    fs::path root = fs::temp_directory_path() / ("pty_diagnostics." + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "c");
    sample::DiskSet disks;
    std::string error;
    ASSERT_TRUE(sample::build_sample_distribution((root / "dist").string(),
                                                  {sample::Edition::DESIGN, 24}, &disks, &error))
        << error;
    // Disk 3 is missing from the changer: its prompt says "wrong disk".
    std::string set =
        disks.disks[0] + ":" + disks.disks[1] + ":" + disks.disks[3] + ":" + disks.mouse_disk;
    std::vector<std::string> env = {"DOS_DRIVE_C=" + (root / "c").string(),
                                    "DOS_DRIVE_A=" + set,
                                    "TERM=xterm-256color",
                                    "LANG=C.UTF-8",
                                    "LC_ALL=C.UTF-8",
                                    "PATH=/usr/bin:/bin"};
    ptytest::PtySession session;
    ASSERT_TRUE(session.start(INSTALL_PATH, {}, env, (root / "c").string()));
    for (char key : std::string("1 1Y0  ")) {
        session.read_for(150, 100);
        session.send(std::string(1, key));
    }
    ASSERT_TRUE(session.wait_for_output("The wrong disk is in Drive A:", 30000))
        << session.screen().dump();
    session.send(" ");
    for (int round = 0; round < 50 && count_of(session.output(), "The wrong disk") < 2; ++round)
        session.read_for(200, 100);
    ASSERT_EQ(count_of(session.output(), "The wrong disk"), 2u) << session.screen().dump();
    session.read_for(300, 200);
    const std::string line = "quorvel-install: DISK #3: key file A:GRAIN1.BIT: " + disks.disks[1] +
                             "/GRAIN1.BIT: on no disk of A: (its disks: " + set + ")";
    EXPECT_EQ(session.output().find("quorvel-install:"), std::string::npos)
        << "written while the screen was drawn";
    session.send("\x1b");  // Esc at the prompt ends the installer
    EXPECT_EQ(session.wait_exit(10000), 0);
    session.read_for(300, 100);
    const std::string& output = session.output();
    // Twice the same line, held once, after all that the program drew.
    EXPECT_EQ(count_of(output, line), 1u) << output;
    EXPECT_GT(output.find(line), output.rfind("Please place DISK #3")) << output;
    // The held line starts a line of its own, not after the prompt's text.
    const ptytest::VtScreen& screen = session.screen();
    bool line_starts_a_row = false;
    for (int row = 1; row <= screen.rows(); ++row)
        line_starts_a_row =
            line_starts_a_row || screen.row_text(row).rfind(line.substr(0, 40), 0) == 0;
    for (const std::string& old_row : screen.scrollback())
        line_starts_a_row = line_starts_a_row || old_row.rfind(line.substr(0, 40), 0) == 0;
    EXPECT_TRUE(line_starts_a_row) << screen.dump();
    EXPECT_TRUE(ptytest::modes_are_cooked(session.modes()));
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

}  // namespace
