// The table of batch programs: each case a batch program run on a drive C:
// holding the files given, the keys typed, what it shows, the ERRORLEVEL it
// ends with and the files it leaves.
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/batch/batch_fixture.h"

namespace {

using batch_test::BatchTest;

struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // below C:, before the run
    std::vector<std::string> lines;
    const char* keys;
    const char* shown;
    int level;
    // Below C:, after the run: the bytes, or nullopt for no such file.
    std::vector<std::pair<std::string, std::optional<std::string>>> left;
};

class BatchTable : public BatchTest {
  protected:
    void run_cases(const std::vector<Case>& cases) {
        for (const Case& one : cases) {
            SCOPED_TRACE(one.name);
            for (const auto& entry : std::filesystem::directory_iterator(c_))
                std::filesystem::remove_all(entry.path());
            for (const auto& [path, bytes] : one.files) put(path, bytes);
            p.drives()->drop_caches();
            p.console.push_keys(one.keys);
            EXPECT_EQ(run(one.lines), one.level);
            EXPECT_EQ(out, one.shown);
            for (const auto& [path, bytes] : one.left) {
                EXPECT_EQ(there(path), bytes.has_value()) << path;
                if (bytes.has_value() && there(path)) {
                    EXPECT_EQ(get(path), *bytes) << path;
                }
            }
            while (con_poll_key() >= 0) {
            }
        }
    }
};

const std::vector<std::pair<std::string, std::string>> THREE = {
    {"A.TXT", "aaa\r\n"}, {"B.TXT", "bbb\r\n"}, {"C.DOC", "ccc\r\n"}};

TEST_F(BatchTable, Type) {
    run_cases({
        {"a file typed onto its own end is doubled, and TYPE ends",
         {{"A.TXT", "aaa\r\n"}},
         {"@ECHO OFF", "TYPE A.TXT >> A.TXT", "TYPE A.TXT"},
         "",
         "aaa\r\naaa\r\n",
         0,
         {{"A.TXT", "aaa\r\naaa\r\n"}}},
        {"what TYPE sends through a pipe answers the next command",
         {{"LF.TXT", "y\nrest"}, {"SUB/X", "x"}},
         {"@ECHO OFF", "TYPE LF.TXT | DEL SUB"},
         "",
         "All files in directory will be deleted!\nAre you sure (Y/N)?Y\n",
         0,
         {{"SUB/X", std::nullopt}}},
    });
}

TEST_F(BatchTable, For) {
    run_cases({
        {"the words of the set",
         {},
         {"@ECHO OFF", "FOR %%V IN (one two,three;four) DO ECHO [%%V]"},
         "",
         "[one]\n[two]\n[three]\n[four]\n",
         0,
         {}},
        {"wildcards stand for the files, in directory order, with the path given",
         {{"SUB/Y.TXT", "y"}, {"SUB/X.TXT", "x"}, {"SUB/Z.DOC", "z"}},
         {"@ECHO OFF", "FOR %%F IN (sub\\*.TXT NONE.* word) DO ECHO %%F"},
         "",
         "sub\\X.TXT\nsub\\Y.TXT\nword\n",
         0,
         {}},
        {"a pattern without a dot reaches only names without an extension, as DOS's",
         {{"README", "r"}, {"README.TXT", "t"}, {"NOTES", "n"}},
         {"@ECHO OFF", "FOR %%F IN (*) DO ECHO [%%F]", "FOR %%F IN (README*) DO ECHO (%%F)"},
         "",
         "[NOTES]\n[README]\n(README)\n",
         0,
         {}},
        {"the command works on each file",
         THREE,
         {"@ECHO OFF", "MD OLD", "FOR %%F IN (*.TXT) DO COPY %%F OLD\\%%F > NUL",
          "for %%f in (*.txt) do del %%f"},
         "",
         "",
         0,
         {{"OLD/A.TXT", "aaa\r\n"},
          {"OLD/B.TXT", "bbb\r\n"},
          {"A.TXT", std::nullopt},
          {"C.DOC", "ccc\r\n"}}},
        {"with echo on each command is shown after the prompt",
         {},
         {"FOR %%V IN (1 2) DO ECHO %%V", "@FOR %%V IN (3) DO @ECHO %%V"},
         "",
         "\nC:\\>FOR %V IN (1 2) DO ECHO %V\n\nC:\\>ECHO 1\n1\n\nC:\\>ECHO 2\n2\n3\n",
         0,
         {}},
        {"its output into a file",
         THREE,
         {"@ECHO OFF", "FOR %%F IN (*.TXT) DO TYPE %%F >> ALL.OUT"},
         "",
         "",
         0,
         {{"ALL.OUT", "aaa\r\nbbb\r\n"}}},
        {"wrong forms and a nested FOR",
         {},
         {"@ECHO OFF", "FOR %%V IN (a) ECHO %%V", "FOR V IN (a) DO ECHO", "FOR %%V IN a DO ECHO",
          "FOR %%V IN (a) DO", "FOR %%V IN (a) DO FOR %%W IN (b) DO ECHO %%W", "ECHO after"},
         "",
         "Syntax error\nSyntax error\nSyntax error\nSyntax error\nFOR cannot be nested\nafter\n",
         0,
         {}},
        {"a CALL in the loop, and the variable left alone elsewhere",
         {{"SUB.BAT", "@ECHO sub %1\r\n@FOR %%X IN (in) DO ECHO %%X\r\n"}},
         {"@ECHO OFF", "FOR %%V IN (a b) DO CALL SUB %%V", "ECHO %%V"},
         "",
         "sub a\nin\nsub b\nin\n%V\n",
         0,
         {}},
        {"EXIT in the loop ends it",
         {},
         {"@ECHO OFF", "FOR %%V IN (a b) DO EXIT", "ECHO never"},
         "",
         "",
         0,
         {}},
    });
}

TEST_F(BatchTable, Choice) {
    run_cases({
        {"the keys Y and N; the key's position is the ERRORLEVEL",
         {},
         {"@ECHO OFF", "CHOICE Go on", "IF ERRORLEVEL 2 ECHO no", "IF NOT ERRORLEVEL 2 ECHO yes"},
         "xn",
         "Go on[Y,N]?\aN\nno\n",
         2,
         {}},
        {"keys of its own, without the list, and quoted text",
         {},
         {"@ECHO OFF", "CHOICE /C:abc /N \"Which / one? \"", "IF ERRORLEVEL 3 ECHO three",
          "choice /cXyZ", "IF ERRORLEVEL 3 ECHO three again"},
         "Cz",
         "Which / one? C\nthree\n[X,Y,Z]?Z\nthree again\n",
         3,
         {}},
        {"switches after the text, and text that keeps its blanks",
         {},
         {"@ECHO OFF", "CHOICE Yes  or no? /C:JN /N", "CHOICE \"Go \" /T:J,1 /C:JN"},
         "nj",
         "Yes  or no?N\nGo [J,N]?J\n",
         1,
         {}},
        {"/S tells the cases apart",
         {},
         {"@ECHO OFF", "CHOICE /S /C:aA Case"},
         "A",
         "Case[a,A]?A\n",
         2,
         {}},
        {"Esc, also the end of the keyboard input, ends it as PAUSE goes on",
         {},
         {"@ECHO OFF", "CHOICE /C:YN Sure", "ECHO after"},
         "",
         "Sure[Y,N]?\nafter\n",
         0,
         {}},
        {"Ctrl+C asks to end the batch job; N goes on with ERRORLEVEL 0",
         {},
         {"@ECHO OFF", "CHOICE", "ECHO after"},
         "q\x03n",  // q waits for CHOICE, which reads the Ctrl+C after it
         "[Y,N]?\a^C\nTerminate batch job (Y/N)?N\nafter\n",
         0,
         {}},
        {"wrong parameters: 255",
         {},
         {"@ECHO OFF", "CHOICE /C", "CHOICE /T:Y", "CHOICE /T:Q,5", "CHOICE /T:Y,100", "CHOICE /X"},
         "",
         "CHOICE: invalid choice switch syntax. Expected form: /C[:]choices\n"
         "CHOICE: invalid time-out switch syntax. Expected form /T[:]c,nn\n"
         "CHOICE: Timeout default not in specified (or default) choices.\n"
         "CHOICE: invalid time-out switch syntax. Expected form /T[:]c,nn\n"
         "CHOICE: invalid switch - /X\n",
         255,
         {}},
        {"with /T a key typed in time counts",
         {},
         {"@ECHO OFF", "CHOICE /T:N,05 Wait"},
         "y",
         "Wait[Y,N]?Y\n",
         1,
         {}},
    });
}

TEST_F(BatchTable, InputRedirectionAndPipes) {
    const std::vector<std::pair<std::string, std::string>> sub = {
        {"SUB/ONE.TXT", "1"}, {"SUB/TWO.TXT", "2"}, {"ANS.TXT", "y"}, {"A.TXT", "aaa\r\n"}};
    run_cases({
        {"ECHO Y| answers DEL's question; the pipe's file is gone afterwards",
         sub,
         {"@ECHO OFF", "ECHO Y| DEL SUB\\*.*"},
         "",
         "All files in directory will be deleted!\nAre you sure (Y/N)?Y\n",
         0,
         {{"SUB/ONE.TXT", std::nullopt}, {"PIPE1.$$$", std::nullopt}}},
        {"a first command with its own output leaves the second an empty input",
         sub,
         {"@ECHO OFF", "ECHO y > OUT.TXT | DEL SUB"},
         "",
         "All files in directory will be deleted!\nAre you sure (Y/N)?\n",
         0,
         {{"SUB/ONE.TXT", "1"}, {"OUT.TXT", "y  \r\n"}, {"PIPE1.$$$", std::nullopt}}},
        {"an answer N through a pipe keeps the files",
         sub,
         {"@ECHO OFF", "ECHO n | DEL SUB", "TYPE ANS.TXT|DEL SUB\\ONE.TXT"},
         "",
         "All files in directory will be deleted!\nAre you sure (Y/N)?N\n",
         0,
         {{"SUB/ONE.TXT", std::nullopt}, {"SUB/TWO.TXT", "2"}}},
        {"keys from a file: PAUSE, CHOICE and XCOPY's question read them there",
         {{"KEYS.TXT", "xbD"}, {"A.TXT", "aaa\r\n"}},
         {"@ECHO OFF", "PAUSE < KEYS.TXT", "CHOICE /C:abc <KEYS.TXT", "IF ERRORLEVEL 3 ECHO 3",
          "IF ERRORLEVEL 2 ECHO 2", "TYPE KEYS.TXT | XCOPY A.TXT NEWDIR > NUL",
          "XCOPY A.TXT NEW2 < NUL"},
         "k",
         "Press any key to continue . . .\n[A,B,C]?\aB\n2\n"
         "Does NEW2 specify a file name\nor directory name on the target\n"
         "(F = file, D = directory)?\n",
         2,
         {{"NEWDIR/A.TXT", "aaa\r\n"}, {"NEW2", std::nullopt}}},
        {"a program after the pipe cannot run; a missing input file stops the command",
         sub,
         {"@ECHO OFF", "TYPE A.TXT | MORE", "SORT < A.TXT", "DEL SUB\\ONE.TXT < NONE.TXT",
          "ECHO after"},
         "",
         "Bad command or file name\nBad command or file name\nFile not found\nafter\n",
         0,
         {{"SUB/ONE.TXT", "1"}, {"PIPE1.$$$", std::nullopt}}},
        {"the output of a called program's lines stays where the CALL sends it",
         {{"SUB.BAT", "@ECHO a > IN.TXT\r\n@ECHO b\r\n@TYPE ANS.TXT | DEL NONE.*\r\n@ECHO c\r\n"},
          {"ANS.TXT", "y"}},
         {"@ECHO OFF", "CALL SUB > OUT.TXT", "ECHO screen"},
         "",
         "screen\n",
         0,
         {{"IN.TXT", "a \r\n"}, {"OUT.TXT", "b\r\nFile not found\r\nc\r\n"}}},
    });
}

TEST_F(BatchTable, Attrib) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"A.TXT", "aaa"}, {"B.TXT", "bbb"}, {"SUB/C.TXT", "ccc"}};
    run_cases({
        {"lists the files' attributes, with /S those below too",
         files,
         {"@ECHO OFF", "ATTRIB *.TXT", "ATTRIB /S", "ATTRIB SUB"},
         "",
         "A            C:\\A.TXT\nA            C:\\B.TXT\n"
         "A            C:\\A.TXT\nA            C:\\B.TXT\nA            C:\\T.BAT\n"
         "A            C:\\SUB\\C.TXT\nA            C:\\SUB\\C.TXT\n",
         0,
         {}},
        {"+R makes a file read-only: it is not written over; -R gives it back",
         files,
         {"@ECHO OFF", "ATTRIB +R A.TXT", "ATTRIB A.TXT", "COPY B.TXT A.TXT", "ATTRIB -r a.txt",
          "COPY B.TXT A.TXT"},
         "",
         "A      R     C:\\A.TXT\nAccess denied\n        0 file(s) copied\n"
         "        1 file(s) copied\n",
         0,
         {{"A.TXT", "bbb"}}},
        {"DEL leaves a read-only file; after -R it goes",
         files,
         {"@ECHO OFF", "ATTRIB +R A.TXT", "DEL A.TXT", "ATTRIB -R A.TXT", "DEL B.TXT", "DEL A.TXT"},
         "",
         "Access denied\n",
         0,
         {{"A.TXT", std::nullopt}, {"B.TXT", std::nullopt}}},
        {"+R with /S reaches the files below",
         files,
         {"@ECHO OFF", "ATTRIB +R C.TXT /S", "ATTRIB /S SUB\\*.*", "ATTRIB -R /S C.TXT"},
         "",
         "A      R     C:\\SUB\\C.TXT\n",
         0,
         {}},
        {"what a host folder cannot keep, and wrong parameters",
         files,
         {"@ECHO OFF", "ATTRIB +H A.TXT", "ATTRIB -A B.TXT", "ATTRIB NONE.*", "ATTRIB +X A.TXT",
          "ATTRIB A.TXT B.TXT", "ATTRIB /Q", "ATTRIB A.TXT"},
         "",
         "This disk keeps only the R attribute - C:\\A.TXT\n"
         "This disk keeps only the R attribute - C:\\B.TXT\n"
         "File not found - C:\\NONE.*\nParameter format not correct - +X\n"
         "Parameter format not correct - B.TXT\nInvalid switch - /Q\nA            C:\\A.TXT\n",
         0,
         {}},
    });
}

TEST_F(BatchTable, DirVerVolPathBreakVerifyPrompt) {
    p.drive_hooks.space_given[2] = true;
    p.drive_hooks.space[2] = dos::FreeSpace{1, 2, 500, 10};
    const std::vector<std::pair<std::string, std::string>> files = {
        {"A.TXT", "aaa"}, {"LONGNAME.DOC", "d"}, {"SUB/C.TXT", "ccc"}, {"SUB/D/E.TXT", "e"}};
    run_cases({
        {"bare names, of a tree with full paths",
         files,
         {"@ECHO OFF", "DIR /B", "DIR /B /S *.TXT", "DIR SUB /B", "DIR /B NONE"},
         "",
         "A.TXT\nLONGNAME.DOC\nSUB\nT.BAT\nC:\\A.TXT\nC:\\SUB\\C.TXT\nC:\\SUB\\D\\E.TXT\n"
         "C.TXT\nD\nFile not found\n",
         0,
         {}},
        {"a name without a dot is the name with any extension for DIR alone",
         {{"README", "r"}, {"README.TXT", "t"}, {"READ.ME", "m"}},
         {"@ECHO OFF", "DIR /B README", "DIR /B READ*", "DEL README", "DIR /B README"},
         "",
         "README\nREADME.TXT\nREAD.ME\nREADME\nREADME.TXT\nREADME.TXT\n",
         0,
         {{"README", std::nullopt}, {"README.TXT", "t"}}},
        {"wide: five names a row, directories in brackets",
         files,
         {"@ECHO OFF", "DIR /W SUB"},
         "",
         "\n Volume in drive C has no label\n Directory of C:\\SUB\n\n"
         "[.]             [..]            C.TXT           [D]             \n"
         "        1 file(s)              3 bytes\n"
         "                           1,000 bytes free\n",
         0,
         {}},
        {"wrong parameters",
         files,
         {"@ECHO OFF", "DIR /X", "DIR A B", "DIR Q:"},
         "",
         "Invalid switch - /X\nToo many parameters - B\nInvalid drive specification\n",
         0,
         {}},
        {"VER and VOL",
         {},
         {"@ECHO OFF", "VER", "VOL", "VOL A:", "VOL Q:"},
         "",
         "\nMS-DOS Version 6.22\n\n\n Volume in drive C has no label\n"
         "\n Volume in drive A has no label\nInvalid drive specification\n",
         0,
         {}},
        {"PATH shown, set and searched for batch programs only",
         {{"TOOLS/HELLO.BAT", "@ECHO hello %1\r\n"}, {"TOOLS/PROG.EXE", "MZ"}},
         {"@ECHO OFF", "PATH", "PATH c:\\none;C:\\TOOLS", "PATH", "HELLO there", "ECHO %PATH%"},
         "",
         "No Path\nPATH=C:\\NONE;C:\\TOOLS\nhello there\n",
         0,
         {}},
        {"PATH searched by CALL; PATH ; clears it; a program there is still no batch program",
         {{"TOOLS/HELLO.BAT", "@ECHO hello %1\r\n"}, {"TOOLS/PROG.EXE", "MZ"}},
         {"@ECHO OFF", "PATH=C:\\TOOLS", "CALL HELLO one", "PROG", "PATH ;", "PATH", "CALL HELLO"},
         "",
         "hello one\nBad command or file name\nNo Path\nBad command or file name\n",
         0,
         {}},
        {"BREAK, VERIFY and PROMPT",
         {},
         {"@ECHO OFF", "BREAK", "BREAK ON", "BREAK", "break off", "BREAK", "BREAK maybe", "VERIFY",
          "VERIFY ON", "VERIFY", "VERIFY OFF", "VERIFY", "VERIFY 1", "PROMPT $N$G", "SET"},
         "",
         "BREAK is off\nBREAK is on\nBREAK is off\nMust specify ON or OFF\nVERIFY is off\n"
         "VERIFY is on\nVERIFY is off\nMust specify ON or OFF\nPROMPT=$N$G\n",
         0,
         {}},
    });
}

TEST_F(BatchTest, DirShowsEachEntryAsDosDoes) {
    put("README.TXT", std::string(1234567, 'x'));
    put("SUB/NOTE", "n");
    p.drives()->drop_caches();
    struct utimbuf when {
        1709647620, 1709647620  // 2024-03-05 14:07 UTC
    };
    ASSERT_EQ(::utime((c_ + "/README.TXT").c_str(), &when), 0);
    ASSERT_EQ(::utime((c_ + "/SUB/NOTE").c_str(), &when), 0);
    ASSERT_EQ(::utime((c_ + "/SUB").c_str(), &when), 0);
    p.drive_hooks.space_given[2] = true;
    p.drive_hooks.space[2] = dos::FreeSpace{8, 50000, 512, 60000};
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(run({"@ECHO OFF", "DIR *.TXT", "DIR /S SUB"}), 0);
    EXPECT_EQ(out,
              "\n Volume in drive C has no label\n Directory of C:\\\n\n"
              "README   TXT     1,234,567 03-05-24   2:07p\n"
              "        1 file(s)      1,234,567 bytes\n"
              "                     204,800,000 bytes free\n"
              "\n Volume in drive C has no label\n Directory of C:\\SUB\n\n"
              "NOTE                     1 03-05-24   2:07p\n"
              "        1 file(s)              1 bytes\n\n"
              "Total files listed:\n"
              "        1 file(s)              1 bytes\n"
              "                     204,800,000 bytes free\n");
}

TEST_F(BatchTest, DirSlashPPausesAfterEachScreenful) {
    std::string names;
    for (int i = 1; i <= 50; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.TXT", i);
        put(name, "x");
        names += std::string(name) + "\n";
    }
    p.drives()->drop_caches();
    const std::string pause = "Press any key to continue . . .\n(continuing C:\\)\n";
    // 23 lines a page, the line "(continuing ...)" the first of the next one.
    std::string first = names.substr(0, 23 * 8), second = names.substr(23 * 8, 22 * 8);
    p.console.push_keys("  ");
    EXPECT_EQ(run({"@DIR /B /P"}), 0);
    EXPECT_EQ(out, first + pause + second + pause + names.substr(45 * 8) + "T.BAT\n");
    p.console.push_key(' ');  // Ctrl+C at the second pause ends the listing
    p.console.push_key(3);
    p.console.push_keys("n");
    EXPECT_EQ(run({"@DIR /B /P", "@ECHO after"}), 0);
    EXPECT_EQ(out, first + pause + second +
                       "Press any key to continue . . .\n^C\nTerminate batch job (Y/N)?N\nafter\n");
}

TEST_F(BatchTest, AttribPlusRTakesTheHostFilesWritePermission) {
    put("A.TXT", "aaa");
    ASSERT_EQ(::chmod((c_ + "/A.TXT").c_str(), 0664), 0);
    run({"@ATTRIB +R A.TXT"});
    struct stat st {};
    ASSERT_EQ(::stat((c_ + "/A.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    run({"@ATTRIB -R A.TXT"});
    ASSERT_EQ(::stat((c_ + "/A.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(out, "");
}

TEST_F(BatchTest, ChoiceTakesTheDefaultKeyOnceItsTimeHasPassed) {
    p.console.set_idle_polls(3);  // nothing typed during three waits
    EXPECT_EQ(run({"@ECHO OFF", "CHOICE /C:ABC /T:b,12 Pick"}), 2);
    EXPECT_EQ(out, "Pick[A,B,C]?B\n");
    EXPECT_EQ(p.host.clock_ms(), 12000);  // one wait of the whole time
    p.console.set_idle_polls(3);
    EXPECT_EQ(run({"@ECHO OFF", "CHOICE /T:Y,0"}), 1);
    EXPECT_EQ(out, "[Y,N]?Y\n");
    EXPECT_EQ(p.host.clock_ms(), 12000);  // no wait at all
}

// Keys that come only after the keyboard has been waited on a few times.
class KeysAfterWaits : public con::MemoryConsole {
  public:
    explicit KeysAfterWaits(host::FakeHost* clock) : clock_(clock) {}
    bool key_waiting() override { return waits_ >= 2 && MemoryConsole::key_waiting(); }
    bool wait_key(int timeout_ms) override {
        if (waits_ >= 2) return MemoryConsole::wait_key(timeout_ms);
        ++waits_;
        clock_->advance_clock(timeout_ms / 4);  // a signal ended the wait early
        return false;
    }

  private:
    host::FakeHost* clock_;
    int waits_ = 0;
};

TEST_F(BatchTest, ChoiceWaitsAgainWhenAWaitEndsEarly) {
    KeysAfterWaits keys(&p.host);
    p.platform.console = &keys;
    keys.push_keys("n");
    batch("T.BAT", {"@CHOICE /T:Y,8"});
    EXPECT_EQ(batch_run("", "T.BAT", ""), 2);
    EXPECT_EQ(keys.output(), "[Y,N]?N\n");
    EXPECT_EQ(p.host.clock_ms(), 2000 + 1500);
    p.platform.console = &p.console;
}

}  // namespace
