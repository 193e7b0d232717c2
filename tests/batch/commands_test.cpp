// The commands of batch programs that steer the program and show text:
// each case a batch program, its parameters and what it shows.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/batch/batch_fixture.h"

namespace {

using batch_test::BatchTest;

struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* params;
    const char* shown;
};

const Case CASES[] = {
    {"echo forms",
     {"@ECHO OFF", "ECHO hello  world", "ECHO.", "ECHO", "echo on", "ECHO", "@ECHO OFF"},
     "",
     "hello  world\n\nECHO is off\n\nC:\\>ECHO\nECHO is on\n"},
    {"echo on shows each command after the prompt of its directory",
     {"MD SUB", "CD SUB", "REM a note", ":LABEL", "@REM quiet"},
     "",
     "\nC:\\>MD SUB\n\nC:\\>CD SUB\n\nC:\\SUB>REM a note\n"},
    {"parameters and SHIFT",
     {"@ECHO OFF", "ECHO %0 %1 %2", "SHIFT", "ECHO %0 %1 %3."},
     "one two,three",
     "T.BAT one two\none two .\n"},
    {"SHIFT keeps the parameters past the ninth",
     {"@ECHO OFF",     "SHIFT", "SHIFT", "SHIFT",
      "SHIFT",         "SHIFT", "SHIFT", "SHIFT",
      "SHIFT",         "SHIFT", "SHIFT", "SHIFT",
      "SHIFT",         "SHIFT", "SHIFT", "ECHO %0 %1 %2 %6 [%7]",
      "SHIFT",         "SHIFT", "SHIFT", "SHIFT",
      "SHIFT",         "SHIFT", "SHIFT", "SHIFT",
      "ECHO [%0] [%1]"},
     "a1 a2 a3 a4 a5 a6 a7 a8 a9 a10 a11 a12 a13 a14 a15 a16 a17 a18 a19 a20",
     "a14 a15 a16 a20 []\n[] []\n"},
    {"variables",
     {"@ECHO OFF", "SET Colour=red", "ECHO [%COLOUR%] [%colour%] 100%% [%NONE%] [%HOSTVAR%]",
      "SET COLOUR=", "ECHO [%COLOUR%] %", "SET A=1", "SET"},
     "",
     "[red] [red] 100% [] [from host]\n[] \nA=1\n"},
    {"SET without a value", {"@ECHO OFF", "SET NOEQUALS"}, "", "Syntax error\n"},
    {"IF compares texts as they are",
     {"@ECHO OFF", "IF \"%1\"==\"\" ECHO empty", "IF NOT \"%1\"==\"\" ECHO given",
      "IF a==A ECHO same", "IF a == a ECHO spaced", "IF NOT a==A ECHO differs"},
     "",
     "empty\nspaced\ndiffers\n"},
    {"IF EXIST over names in any case, wildcards and DIR\\NUL",
     {"@ECHO OFF", "MD SUB", "IF EXIST t.bat ECHO file", "IF NOT EXIST NONE.TXT ECHO absent",
      "IF EXIST *.BAT ECHO wild", "IF EXIST SUB\\NUL ECHO dir", "IF EXIST NODIR\\NUL ECHO wrong",
      "IF EXIST SUB ECHO wrong too"},
     "",
     "file\nabsent\nwild\ndir\n"},
    {"IF ERRORLEVEL at 0",
     {"@ECHO OFF", "IF ERRORLEVEL 1 ECHO one", "IF NOT ERRORLEVEL 1 ECHO zero",
      "IF ERRORLEVEL 0 ECHO any", "IF ERRORLEVEL x ECHO no", "IF EXIST", "IF"},
     "",
     "zero\nany\nSyntax error\nSyntax error\nSyntax error\n"},
    {"GOTO finds labels in any case by their first 8 characters",
     {"@ECHO OFF", "GOTO Skip", "ECHO no", ":SKIP", "ECHO yes", "GOTO :longlabel2", "ECHO no",
      ":LONGLABEL1", "ECHO end"},
     "",
     "yes\nend\n"},
    {"GOTO to a missing label ends the batch program",
     {"@ECHO OFF", "ECHO before", "GOTO NOWHERE", "ECHO after"},
     "",
     "before\nLabel not found\n"},
    {"any other command is a bad command and the program goes on",
     {"@ECHO OFF", "LT", "PROGRAM.EXE /X", "NOBATCH.BAT", "ECHO goes on"},
     "",
     "Bad command or file name\nBad command or file name\nBad command or file name\ngoes on\n"},
    {"a drive that is there and one that is not",
     {"@ECHO OFF", "A:", "CD", "Q:", "CD", "c:", "CD"},
     "",
     "A:\\\nInvalid drive specification\nA:\\\nC:\\\n"},
    {"EXIT ends the batch job", {"@ECHO OFF", "ECHO one", "EXIT", "ECHO two"}, "", "one\n"},
};

TEST_F(BatchTest, CommandsShowWhatDosShows) {
    p.host.set_env("HOSTVAR", "from host");
    for (const Case& one : CASES) {
        SCOPED_TRACE(one.name);
        EXPECT_EQ(run(one.lines, one.params), 0);
        EXPECT_EQ(out, one.shown);
        std::filesystem::remove_all(c_ + "/SUB");
        p.drives()->drop_caches();
    }
}

TEST_F(BatchTest, CallComesBackAndANamedBatchProgramDoesNot) {
    batch("SUB.BAT", {"ECHO sub %0 %1 %2"});
    EXPECT_EQ(run({"@ECHO OFF", "CALL SUB A B", "ECHO back %1", "sub C", "ECHO never"}, "P"), 0);
    EXPECT_EQ(out, "sub SUB A B\nback P\nsub sub C \n");
}

TEST_F(BatchTest, ACalledProgramKeepsTheEchoStateAndItsChangesLast) {
    batch("SUB.BAT", {"ECHO in sub", "@ECHO ON"});
    EXPECT_EQ(run({"@ECHO OFF", "CALL SUB.BAT", "ECHO back"}), 0);
    EXPECT_EQ(out, "in sub\n\nC:\\>ECHO back\nback\n");
}

TEST_F(BatchTest, AMissingLabelInACalledProgramEndsThatProgramOnly) {
    batch("SUB.BAT", {"@GOTO X", "ECHO no"});
    EXPECT_EQ(run({"@ECHO OFF", "CALL SUB", "ECHO back"}), 0);
    EXPECT_EQ(out, "Label not found\nback\n");
}

TEST_F(BatchTest, ExitInACalledProgramEndsEveryProgram) {
    batch("SUB.BAT", {"@EXIT", "ECHO no"});
    EXPECT_EQ(run({"@ECHO OFF", "CALL SUB", "ECHO no"}), 0);
    EXPECT_EQ(out, "");
}

TEST_F(BatchTest, ABatchProgramInAnotherDirectoryAndDrive) {
    ASSERT_TRUE(write_file(a_ + "/TOOLS/HELLO.BAT", "@ECHO hello from %0\r\n"));
    EXPECT_EQ(run({"@ECHO OFF", "CALL A:\\TOOLS\\HELLO", "CALL a:\\tools\\hello.bat"}), 0);
    EXPECT_EQ(out, "hello from A:\\TOOLS\\HELLO\nhello from a:\\tools\\hello.bat\n");
}

TEST_F(BatchTest, PauseReadsOneKeyAndClsClears) {
    p.console.push_keys("xz");
    EXPECT_EQ(run({"@ECHO OFF", "PAUSE", "CLS", "ECHO done"}), 0);
    EXPECT_EQ(out, "Press any key to continue . . .\ndone\n");
    EXPECT_EQ(p.console.clear_count(), 1);
    EXPECT_EQ(con_getch(), 'z');  // a key typed ahead is still there afterwards
}

TEST_F(BatchTest, LinesWithoutALineEndAndAfterACtrlZ) {
    put("T2.BAT",
        "@ECHO OFF\nECHO unix line end\r\nECHO last\x1A"
        "ECHO hidden\r\n");
    p.console.clear_output();
    EXPECT_EQ(batch_run("", "T2", ""), 0);
    EXPECT_EQ(p.console.output(), "unix line end\nlast\n");
    put("T3.BAT", "@ECHO no line end");
    p.console.clear_output();
    batch_run("", "T3.BAT", "");
    EXPECT_EQ(p.console.output(), "no line end\n");
}

}  // namespace
