// The test helper that runs a built program: environment, input, directory,
// output, status, and no hang.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_platform.h"

namespace {

TEST(HostCapture, GivesTheProgramItsEnvironmentInputAndDirectory) {
    TestPlatform platform;
    // The environment list replaces the inherited one instead of adding to it, so HOME falls back
    // to "none" while ONLY prints "here".
    CapturedRun run = run_program_capture(
        "/bin/sh", {"-c", "pwd; echo \"$ONLY\" \"${HOME:-none}\"; cat; echo err >&2; exit 3"},
        {"ONLY=here"}, "typed\nkeys", platform.root);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 3);
    // The input has no final newline and cat adds none, so the output ends at "keys".
    EXPECT_EQ(run.out, platform.root + "\nhere none\ntyped\nkeys");
    EXPECT_EQ(run.err, "err\n");
}

TEST(HostCapture, LargeOutputAndInputDoNotBlock) {
    TestPlatform platform;
    std::string input(300000, 'k');
    // 300000 bytes exceed a usual pipe buffer, so input and output must be moved in turns; writing
    // it all first would deadlock with cat.
    CapturedRun run =
        run_program_capture("/bin/sh", {"-c", "cat; cat >&2 </dev/null"}, {}, input, platform.root);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, input);
}

TEST(HostCapture, AProgramThatHangsIsKilled) {
    TestPlatform platform;
    CapturedRun run = run_program_capture("/bin/sh", {"-c", "sleep 30"}, {}, "", platform.root, 1);
    EXPECT_TRUE(run.timed_out);
    EXPECT_NE(run.status, 0);
    CapturedRun missing = run_program_capture("/no/such/exe", {}, {}, "", platform.root);
    // A program that cannot be started yields 127, the shell's status for a command not found.
    EXPECT_EQ(missing.status, 127);
}

}  // namespace
