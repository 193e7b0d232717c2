// A run as a whole: the state it leaves, its result, Ctrl+C between
// commands and at PAUSE, and the command processor as a program.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/clib/dos_calls.h"
#include "platform/clib/drive_state_calls.h"
#include "tests/batch/batch_fixture.h"
#include "tests/support/pty_session.h"

namespace {

using batch_test::BatchTest;

// Drives count from 0, so 0 is A: and 2 is C:. The buffer starts zeroed, which leaves a valid
// empty string if the call writes nothing.
std::string drive_dir(int drive) {
    char text[dos::PATH_TEXT_SIZE] = {};
    dos_getdcwd(drive, text, sizeof text);
    return text;
}

// The batch program changes the drive, both current directories and two variables, and ends on A:,
// so that each check after the run has a change to see undone.
TEST_F(BatchTest, DrivesDirectoriesVerifyAndEnvironmentAreAsTheyWere) {
    ASSERT_TRUE(make_host_dir(a_ + "/ON_A"));
    ASSERT_TRUE(make_host_dir(c_ + "/WORK"));
    ASSERT_TRUE(make_host_dir(c_ + "/OTHER"));
    // The directories were made directly on the host, so what the drives remember is dropped
    // before DOS calls look for them.
    p.drives()->drop_caches();
    ASSERT_EQ(dos_chdir("\\WORK"), 0);
    p.host.set_env("KEPT", "installer's");
    dos_set_verify(false);
    // The program lies in \WORK, the current directory, where the bare name T finds it.
    batch("WORK/T.BAT", {"@ECHO OFF", "A:", "CD ON_A", "C:", "CD \\OTHER", "SET KEPT=batch's",
                         "SET NEW=x", "COPY \\WORK\\T.BAT A: /V", "ECHO %KEPT%", "A:"});
    EXPECT_EQ(batch_run("", "T", ""), 0);
    // Seeing batch's here proves that SET worked during the run; without it, the old value found
    // afterwards would prove nothing.
    EXPECT_EQ(p.console.output(), "        1 file(s) copied\nbatch's\n");
    EXPECT_EQ(dos_get_drive(), 2);
    EXPECT_EQ(drive_dir(0), "A:\\");
    EXPECT_EQ(drive_dir(2), "C:\\WORK");
    EXPECT_FALSE(dos_verify());
    EXPECT_STREQ(dos_getenv("KEPT"), "installer's");
    EXPECT_EQ(dos_getenv("NEW"), nullptr);
    EXPECT_TRUE(host_exists(a_ + "/ON_A/T.BAT"));  // the copy went to A:'s directory then
}

// Echo stays on in GO.BAT, so the output holds a blank line, the prompt with the command, and then
// the directory that CD prints. The prompt shows that the run took place in A:\DISK.
TEST_F(BatchTest, ItRunsInTheDirectoryItIsGivenAndComesBack) {
    ASSERT_TRUE(make_host_dir(a_ + "/DISK"));
    ASSERT_TRUE(write_file(a_ + "/DISK/GO.BAT", "CD\r\n"));
    EXPECT_EQ(batch_run("A:\\DISK", "go.bat", ""), 0);
    EXPECT_EQ(p.console.output(), "\nA:\\DISK>CD\nA:\\DISK\n");
    EXPECT_EQ(dos_get_drive(), 2);
    EXPECT_EQ(drive_dir(0), "A:\\");
}

TEST_F(BatchTest, NoSuchBatchProgramIsABadCommand) {
    EXPECT_EQ(batch_run("", "NONE.BAT", ""), -1);
    EXPECT_EQ(batch_run("\\NODIR", "T.BAT", ""), -1);
    // An .EXE of that name does not count as a batch program, so PROG fails like a missing file.
    put("PROG.EXE", "MZ");
    EXPECT_EQ(batch_run("", "PROG", ""), -1);
    EXPECT_EQ(p.console.output(),
              "Bad command or file name\nBad command or file name\nBad command or file name\n");
    // The failed run in \NODIR must not have moved the current directory.
    EXPECT_EQ(drive_dir(2), "C:\\");
}

// A keyboard whose keys show as waiting only after some polls (typed while
// the batch program runs).
class KeysLater : public con::MemoryConsole {
  public:
    // The number of key_waiting() calls that answer no before the pushed keys show.
    explicit KeysLater(int polls) : polls_(polls) {}
    bool key_waiting() override {
        // With polls_ at 2, the first two calls return false and the third is the first to look at
        // the real queue.
        if (polls_ > 0) {
            --polls_;
            return false;
        }
        return MemoryConsole::key_waiting();
    }

  private:
    int polls_;
};

// The interrupt falls inside SUB, called from T.BAT. Neither "in sub" nor "never" may appear,
// which shows that Y ends the caller as well as the called program.
TEST_F(BatchTest, CtrlCBeforeACommandAsksAndYEndsEveryBatchProgram) {
    KeysLater keys(2);  // seen before the called program's first line
    // The fixture's run() clears and reads p.console, so a test with its own console has to call
    // batch() and batch_run() itself.
    p.platform.console = &keys;
    keys.push_key(3);
    keys.push_keys("ay");  // anything but Y or N asks on
    batch("SUB.BAT", {"ECHO in sub"});
    batch("T.BAT", {"@ECHO OFF", "CALL SUB", "ECHO never"});
    EXPECT_EQ(batch_run("", "T.BAT", ""), 0);
    EXPECT_EQ(keys.output(), "^C\nTerminate batch job (Y/N)?Y\n");
    EXPECT_EQ(dos_get_drive(), 2);
    // The local keyboard is destroyed at the end of this body, before TearDown() polls for keys,
    // so the platform must not keep pointing to it.
    p.platform.console = &p.console;
}

// The key is waiting before the run starts, so the question comes ahead of the first output. The x
// is ignored, and after N both ECHO commands still run: the interrupted one is not skipped.
TEST_F(BatchTest, CtrlCAnsweredNGoesOn) {
    p.console.push_key(3);
    p.console.push_keys("xn");
    EXPECT_EQ(run({"@ECHO OFF", "ECHO one", "ECHO two"}), 0);
    EXPECT_EQ(out, "^C\nTerminate batch job (Y/N)?N\none\ntwo\n");
}

// A keyboard whose keys come only when read (typed while a command works).
class LateKeys : public con::MemoryConsole {
  public:
    // Polling between commands never sees a key, so a pushed Ctrl+C stays queued until PAUSE reads
    // it.
    bool key_waiting() override { return false; }
};

TEST_F(BatchTest, CtrlCAtPauseAsks) {
    LateKeys keys;
    p.platform.console = &keys;
    keys.push_key(3);
    keys.push_keys("y");
    batch("T.BAT", {"@ECHO OFF", "PAUSE", "ECHO never"});
    EXPECT_EQ(batch_run("", "T.BAT", ""), 0);
    EXPECT_EQ(keys.output(), "Press any key to continue . . .\n^C\nTerminate batch job (Y/N)?Y\n");
    // The same again with N: PAUSE counts as finished and the next command runs. The output is
    // cleared first because the console still holds the text of the first run.
    keys.push_key(3);
    keys.push_keys("n");
    keys.clear_output();
    batch("T.BAT", {"@ECHO OFF", "PAUSE", "ECHO goes on"});
    batch_run("", "T.BAT", "");
    EXPECT_EQ(keys.output(),
              "Press any key to continue . . .\n^C\nTerminate batch job (Y/N)?N\ngoes on\n");
    p.platform.console = &p.console;
}

TEST_F(BatchTest, TheResultIsTheLastErrorlevel) {
    EXPECT_EQ(run({"@XCOPY NONE.* DST\\"}), 1);
    // T.BAT is the file run() has just written, so the second XCOPY finds a source and its 0
    // replaces the 1 of the first.
    EXPECT_EQ(run({"@XCOPY NONE.* DST\\", "@XCOPY T.BAT DST\\"}), 0);
}

// The program: "quorvel-command /C FILE [ARGS]".
class CommandProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        dir_ = std::filesystem::temp_directory_path() /
               ("quorvel_command." + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    CapturedRun command(const std::vector<std::string>& args, const std::string& keys = "") {
        return run_program_capture(QUORVEL_COMMAND_PATH, args,
                                   {"DOS_DRIVE_C=" + dir_.string(), "PATH=/usr/bin:/bin"}, keys,
                                   dir_.string(), 60);
    }
    std::filesystem::path dir_;
};

// The host files have lower-case names and are found by upper-case DOS names, while the copy is
// created in upper case. COPY takes %1, CHAIR.APL, and ECHO takes %2, done.
TEST_F(CommandProgram, RunsABatchProgramWithItsParameters) {
    ASSERT_TRUE(write_file((dir_ / "install2.bat").string(),
                           "@ECHO OFF\r\nMD LIBRARY\r\nCOPY %1 LIBRARY\r\nECHO %2\r\n"));
    ASSERT_TRUE(write_file((dir_ / "chair.apl").string(), "chair"));
    CapturedRun result = command({"/C", "INSTALL2.BAT", "CHAIR.APL", "done"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "        1 file(s) copied\ndone\n");
    EXPECT_EQ(read_file((dir_ / "LIBRARY" / "CHAIR.APL").string()), "chair");
}

TEST_F(CommandProgram, ExitStatusIsTheLastErrorlevel) {
    // ECHO runs after the failed XCOPY and leaves its errorlevel of 1 in place.
    ASSERT_TRUE(write_file((dir_ / "T.BAT").string(), "@XCOPY NONE.* X\\\r\n@ECHO after\r\n"));
    CapturedRun result = command({"/c", "t"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("0 File(s) copied\nafter\n"), std::string::npos);
    CapturedRun missing = command({"/C", "NONE.BAT"});
    // For a missing program batch_run() returns -1, which the process reports as status 1.
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "Bad command or file name\n");
}

// On a terminal Ctrl+C is an interrupt: it asks whether to end the batch
// program instead of ending the program, and N goes on.
TEST_F(CommandProgram, CtrlCOnATerminalAsksToTerminateTheBatchJob) {
    ASSERT_TRUE(write_file((dir_ / "T.BAT").string(),
                           "@ECHO OFF\r\nPAUSE\r\nECHO one\r\nPAUSE\r\nECHO two\r\n"));
    for (char answer : {'N', 'Y'}) {
        SCOPED_TRACE(answer);
        ptytest::PtySession session;
        ASSERT_TRUE(session.start(
            QUORVEL_COMMAND_PATH, {"/C", "T.BAT"},
            {"DOS_DRIVE_C=" + dir_.string(), "PATH=/usr/bin:/bin", "TERM=xterm-256color"},
            dir_.string()));
        ASSERT_TRUE(session.wait_for_text("Press any key to continue", 10000));
        session.send("\x03");  // an interrupt while PAUSE waits; the key then ends PAUSE
        session.read_for(200, 200);
        session.send(" ");
        ASSERT_TRUE(session.wait_for_text("Terminate batch job (Y/N)?", 10000))
            << session.screen().dump();
        session.send(std::string(1, answer));
        if (answer == 'N') {
            ASSERT_TRUE(session.wait_for_text("one", 10000)) << session.screen().dump();
            session.send(" ");
        }
        EXPECT_EQ(session.wait_exit(10000), 0) << session.screen().dump();
        EXPECT_EQ(session.output().find("two") != std::string::npos, answer == 'N')
            << session.output();
    }
}

TEST_F(CommandProgram, AnInternalCommandAfterSlashCRunsAsTypedAtThePrompt) {
    ASSERT_TRUE(write_file((dir_ / "B.TXT").string(), "b"));
    ASSERT_TRUE(write_file((dir_ / "A.TXT").string(), "a"));
    CapturedRun result = command({"/C", "FOR", "%V", "IN", "(*.TXT", "%%X)", "DO", "@ECHO", "%V"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "A.TXT\nB.TXT\n%%X\n");
    CapturedRun copy = command({"/c", "copy", "A.TXT", "C.TXT"});
    EXPECT_EQ(copy.out, "        1 file(s) copied\n");
    EXPECT_EQ(read_file((dir_ / "C.TXT").string()), "a");
}

TEST_F(CommandProgram, ACommandLineOf127CharactersAndNoLonger) {
    ASSERT_TRUE(write_file((dir_ / "T.BAT").string(), "@ECHO %1\r\n@SHIFT\r\n@ECHO %9\r\n"));
    // "/C T.BAT ", 97 + 16 + 5 characters: 127.
    std::string first(97, 'a'), last = "last";
    std::vector<std::string> args = {"/C", "T.BAT", first, "2", "3", "4",
                                     "5",  "6",     "7",   "8", "9", last};
    CapturedRun fits = command(args);
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_EQ(fits.out, first + "\n" + last + "\n");
    args.back() += "x";
    CapturedRun longer = command(args);
    EXPECT_EQ(longer.status, 64);
    EXPECT_EQ(longer.out, "");
    EXPECT_EQ(longer.err,
              "quorvel-command: command line longer than 127 characters: usage: quorvel-command "
              "/C FILE [ARGUMENTS...]\n");
}

TEST_F(CommandProgram, VersionHelpAndWrongUsage) {
    CapturedRun version = command({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version line first; the copyright and licence lines follow (their
    // text is held by the standard options' test).
    EXPECT_EQ(version.out.rfind("quorvel-command 1.0.0\nCopyright (c) ", 0), 0u) << version.out;
    CapturedRun help = command({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: quorvel-command /C FILE", 0), 0u);
    // --help and --version count only as the one argument.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{}, {"/C"}, {"/K", "T.BAT"}, {"T.BAT"}, {"--help", "/C"}}) {
        CapturedRun result = command(wrong);
        EXPECT_EQ(result.status, 64);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "quorvel-command: usage: quorvel-command /C FILE [ARGUMENTS...]\n");
    }
}

}  // namespace
