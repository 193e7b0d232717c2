// The commands of batch programs that work on files and directories, with
// their effects on the scratch drive.
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/batch/batch_fixture.h"
#include "tests/support/fat_images.h"

namespace {

using batch_test::BatchTest;

class FilesTest : public BatchTest {
  protected:
    void SetUp() override {
        BatchTest::SetUp();
        put("A.TXT", "aaa\r\n");
        put("B.TXT", "bbb\r\n");
    }
    long mtime(const std::string& below_c) {
        struct stat st {};
        ::stat((c_ + "/" + below_c).c_str(), &st);
        return static_cast<long>(st.st_mtime);
    }
};

TEST_F(FilesTest, CopyOneFileKeepsItsTime) {
    struct utimbuf old_time {
        1000000000, 1000000000
    };
    ASSERT_EQ(::utime((c_ + "/A.TXT").c_str(), &old_time), 0);
    EXPECT_EQ(run({"@ECHO OFF", "copy a.txt C.TXT"}), 0);
    EXPECT_EQ(out, "        1 file(s) copied\n");
    EXPECT_EQ(get("C.TXT"), "aaa\r\n");
    EXPECT_EQ(mtime("C.TXT"), 1000000000L);
}

TEST_F(FilesTest, CopyTable) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* shown;
        std::vector<std::pair<const char*, const char*>> files;  // below C:, bytes ("" = absent)
    };
    const Case cases[] = {
        {"wildcards into a directory",
         {"@ECHO OFF", "MD DEST", "COPY *.TXT DEST /V"},
         "A.TXT\nB.TXT\n        2 file(s) copied\n",
         {{"DEST/A.TXT", "aaa\r\n"}, {"DEST/B.TXT", "bbb\r\n"}}},
        {"a whole directory",
         {"@ECHO OFF", "MD DEST", "COPY *.TXT DEST", "COPY DEST A:\\"},
         "A.TXT\nB.TXT\n        2 file(s) copied\nDEST\\A.TXT\nDEST\\B.TXT\n        2 file(s) "
         "copied\n",
         {}},
        {"a name template",
         {"@ECHO OFF", "COPY *.TXT *.BAK /Y"},
         "A.TXT\nB.TXT\n        2 file(s) copied\n",
         {{"A.BAK", "aaa\r\n"}, {"B.BAK", "bbb\r\n"}}},
        {"sources joined with + are text, ending in Ctrl+Z",
         {"@ECHO OFF", "COPY A.TXT + B.TXT JOINED.TXT"},
         "A.TXT\nB.TXT\n        1 file(s) copied\n",
         {{"JOINED.TXT", "aaa\r\nbbb\r\n\x1A"}}},
        {"joined as binary",
         {"@ECHO OFF", "COPY /B A.TXT+B.TXT JOINED.BIN"},
         "A.TXT\nB.TXT\n        1 file(s) copied\n",
         {{"JOINED.BIN", "aaa\r\nbbb\r\n"}}},
        {"added to the first source",
         {"@ECHO OFF", "COPY /B A.TXT+B.TXT"},
         "A.TXT\nB.TXT\n        1 file(s) copied\n",
         {{"A.TXT", "aaa\r\nbbb\r\n"}}},
        {"a wildcard source onto one file joins them",
         {"@ECHO OFF", "COPY *.TXT ALL.DOC"},
         "A.TXT\nB.TXT\n        1 file(s) copied\n",
         {{"ALL.DOC", "aaa\r\nbbb\r\n\x1A"}}},
        {"/A on the target adds a Ctrl+Z",
         {"@ECHO OFF", "COPY A.TXT Z.TXT /A"},
         "        1 file(s) copied\n",
         {{"Z.TXT", "aaa\r\n\x1A"}}},
        {"/A after the one source holds for the target too: one Ctrl+Z at its end",
         {"@ECHO OFF", "COPY A.TXT /A Z.TXT"},
         "        1 file(s) copied\n",
         {{"Z.TXT", "aaa\r\n\x1A"}}},
        {"/B after the last joined source holds for the target: no Ctrl+Z",
         {"@ECHO OFF", "COPY /A A.TXT+B.TXT /B JOINED.BIN"},
         "A.TXT\nB.TXT\n        1 file(s) copied\n",
         {{"JOINED.BIN", "aaa\r\nbbb\r\n"}}},
        {"a switch before the first source holds for every name",
         {"@ECHO OFF", "COPY /B A.TXT + B.TXT JOINED.BIN"},
         "A.TXT\nB.TXT\n        1 file(s) copied\n",
         {{"JOINED.BIN", "aaa\r\nbbb\r\n"}}},
        {"a missing source",
         {"@ECHO OFF", "COPY NONE.TXT X.TXT", "COPY NONE.TXT+NO.TXT X.TXT"},
         "File not found - NONE.TXT\n        0 file(s) copied\nFile not found - NONE.TXT\n"
         "        0 file(s) copied\n",
         {{"X.TXT", ""}}},
        {"onto itself",
         {"@ECHO OFF", "COPY A.TXT", "COPY A.TXT .\\A.TXT"},
         "File cannot be copied onto itself\n        0 file(s) copied\n"
         "File cannot be copied onto itself\n        0 file(s) copied\n",
         {{"A.TXT", "aaa\r\n"}}},
        {"wrong parameters",
         {"@ECHO OFF", "COPY", "COPY A.TXT B.TXT C.TXT", "COPY A.TXT /Z"},
         "Required parameter missing\nToo many parameters - C.TXT\nInvalid switch - /Z\n",
         {{"B.TXT", "bbb\r\n"}}},
        {"into a directory that is not there",
         {"@ECHO OFF", "COPY A.TXT NODIR\\A.TXT"},
         "Path not found\n        0 file(s) copied\n",
         {}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        EXPECT_EQ(run(one.lines), 0);
        EXPECT_EQ(out, one.shown);
        for (const auto& [path, bytes] : one.files) {
            EXPECT_EQ(there(path), bytes[0] != '\0') << path;
            if (bytes[0] != '\0') {
                EXPECT_EQ(get(path), bytes) << path;
            }
        }
        for (const char* extra :
             {"DEST", "A.BAK", "B.BAK", "JOINED.TXT", "JOINED.BIN", "ALL.DOC", "Z.TXT", "X.TXT"})
            std::filesystem::remove_all(c_ + "/" + extra);
        put("A.TXT", "aaa\r\n");
        put("B.TXT", "bbb\r\n");
    }
    EXPECT_EQ(read_file(a_ + "/A.TXT"), "aaa\r\n");
}

TEST_F(FilesTest, EachSourceReadInTheModeOfTheSwitchBeforeOrAfterIt) {
    put("Z.TXT", "text\x1Atail");
    EXPECT_EQ(run({"@ECHO OFF", "COPY Z.TXT /B + Z.TXT /A J.TXT /B", "COPY Z.TXT/A+Z.TXT K.TXT"}),
              0);
    EXPECT_EQ(get("J.TXT"), "text\x1Atailtext");
    EXPECT_EQ(get("K.TXT"), "texttext\x1A");
}

TEST_F(FilesTest, TypeIntoAFileKeepsTheBytesUpToTheCtrlZ) {
    put("MIXED.TXT",
        "unix\ndos\r\nlone cr\rend\x1A"
        "after");
    put("AUTOEXEC.BAT", "@ECHO OFF\r\n");
    put("ADD.TXT", "SET X=1\r\n");
    EXPECT_EQ(run({"@ECHO OFF", "TYPE MIXED.TXT > O.TXT", "TYPE MIXED.TXT >> O.TXT",
                   "TYPE ADD.TXT >> AUTOEXEC.BAT", "TYPE NUL > E.TXT", "TYPE nul.txt >> E.TXT",
                   "TYPE ADD.TXT"}),
              0);
    EXPECT_EQ(get("O.TXT"),
              "unix\ndos\r\nlone cr\rend"
              "unix\ndos\r\nlone cr\rend");
    EXPECT_EQ(get("AUTOEXEC.BAT"), "@ECHO OFF\r\nSET X=1\r\n");
    EXPECT_TRUE(there("E.TXT"));
    EXPECT_EQ(get("E.TXT"), "");
    EXPECT_EQ(out, "SET X=1\r\n");  // only the last one reaches the screen
}

TEST_F(FilesTest, CopyInAsciiModeStopsAtTheSourcesCtrlZ) {
    put("Z.TXT", "text\x1Atail");
    EXPECT_EQ(run({"@ECHO OFF", "COPY /A Z.TXT Y.TXT /B", "COPY Z.TXT X.TXT"}), 0);
    EXPECT_EQ(get("Y.TXT"), "text");
    EXPECT_EQ(get("X.TXT"), "text\x1Atail");
}

class TreeTest : public FilesTest {
  protected:
    void SetUp() override {
        FilesTest::SetUp();
        put("SRC/ONE.TXT", "one");
        put("SRC/SUB/TWO.TXT", "two");
        ASSERT_TRUE(make_host_dir(c_ + "/SRC/EMPTY"));
        p.drives()->drop_caches();
    }
};

TEST_F(TreeTest, XcopyWithSubdirectories) {
    EXPECT_EQ(run({"@ECHO OFF", "XCOPY SRC DST\\ /S", "ECHO level %ERRORLEVEL%",
                   "IF NOT ERRORLEVEL 1 ECHO copied"}),
              0);
    EXPECT_EQ(out,
              "Reading source file(s)...\nSRC\\ONE.TXT\nSRC\\SUB\\TWO.TXT\n2 File(s) copied\n"
              "level \ncopied\n");
    EXPECT_EQ(get("DST/ONE.TXT"), "one");
    EXPECT_EQ(get("DST/SUB/TWO.TXT"), "two");
    EXPECT_FALSE(there("DST/EMPTY"));
    p.console.push_keys("d");
    EXPECT_EQ(run({"@ECHO OFF", "XCOPY SRC\\*.* DST2 /S /E"}), 0);
    EXPECT_TRUE(std::filesystem::is_directory(c_ + "/DST2/EMPTY"));
    EXPECT_EQ(get("DST2/SUB/TWO.TXT"), "two");
}

TEST_F(TreeTest, XcopyWithoutSubdirectoriesTakesTheFilesOnly) {
    EXPECT_EQ(run({"@ECHO OFF", "XCOPY SRC A:"}), 0);
    EXPECT_EQ(out, "Reading source file(s)...\nSRC\\ONE.TXT\n1 File(s) copied\n");
    EXPECT_EQ(read_file(a_ + "/ONE.TXT"), "one");
    EXPECT_FALSE(host_exists(a_ + "/SUB"));
}

TEST_F(TreeTest, XcopyAsksWhetherANewTargetIsAFileOrADirectory) {
    p.console.push_keys("xd");
    EXPECT_EQ(run({"@ECHO OFF", "XCOPY A.TXT NEWDIR"}), 0);
    EXPECT_EQ(out,
              "Does NEWDIR specify a file name\nor directory name on the target\n"
              "(F = file, D = directory)?D\nReading source file(s)...\nA.TXT\n1 File(s) copied\n");
    EXPECT_EQ(get("NEWDIR/A.TXT"), "aaa\r\n");
    p.console.push_keys("F");
    EXPECT_EQ(run({"@ECHO OFF", "XCOPY B.TXT NEWFILE"}), 0);
    EXPECT_EQ(get("NEWFILE"), "bbb\r\n");
}

TEST_F(TreeTest, XcopySetsErrorlevel) {
    struct Case {
        std::vector<std::string> lines;
        int level;
        const char* shown;
    };
    const Case cases[] = {
        {{"@XCOPY NONE.* DST\\"},
         1,
         "Reading source file(s)...\nFile not found - NONE.*\n0 File(s) copied\n"},
        {{"@XCOPY SRC DST\\ /Q"}, 4, "Invalid switch - /Q\n"},
        {{"@XCOPY"}, 4, "Required parameter missing\n"},
        {{"@XCOPY Q:\\X DST\\"}, 4, "Invalid drive specification\n"},
        {{"@XCOPY SRC SRC\\SUB\\IN\\ /S"}, 4, "Cannot perform a cyclic copy\n"},
        {{"@XCOPY NONE.* DST\\", "@IF ERRORLEVEL 1 ECHO one", "@IF ERRORLEVEL 2 ECHO two",
          "@ECHO still"},
         1,
         "Reading source file(s)...\nFile not found - NONE.*\n0 File(s) copied\none\nstill\n"},
        {{"@XCOPY NONE.* DST\\", "@COPY A.TXT C.TXT", "@CD", "@MD NEWDIR"},
         1,
         "Reading source file(s)...\nFile not found - NONE.*\n0 File(s) copied\n"
         "        1 file(s) copied\nC:\\\n"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.lines[0]);
        EXPECT_EQ(run(one.lines), one.level);  // internal commands leave it as it is
        EXPECT_EQ(out, one.shown);
    }
}

TEST_F(FilesTest, DelRenAndType) {
    struct Case {
        std::vector<std::string> lines;
        const char* keys;
        const char* shown;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        {{"@DEL a.txt"}, "", "", {"B.TXT"}, {"A.TXT"}},
        {{"@ERASE *.TXT"}, "", "", {}, {"A.TXT", "B.TXT"}},
        {{"@DEL NONE.TXT", "@DEL"},
         "",
         "File not found\nRequired parameter missing\n",
         {"A.TXT"},
         {}},
        {{"@DEL *.*"},
         "qn",
         "All files in directory will be deleted!\nAre you sure (Y/N)?N\n",
         {"A.TXT", "T.BAT"},
         {}},
        {{"@MD D", "@COPY A.TXT D", "@DEL D"},
         "y",
         "        1 file(s) copied\nAll files in directory will be deleted!\nAre you sure "
         "(Y/N)?Y\n",
         {"A.TXT", "D"},
         {"D/A.TXT"}},
        {{"@REN A.TXT C.TXT"}, "", "", {"C.TXT"}, {"A.TXT"}},
        {{"@RENAME *.TXT *.OLD"}, "", "", {"A.OLD", "B.OLD"}, {"A.TXT"}},
        {{"@REN A.TXT B.TXT", "@REN NONE.TXT X.TXT", "@REN A.TXT"},
         "",
         "Duplicate file name or file not found\nDuplicate file name or file not found\n"
         "Required parameter missing\n",
         {"A.TXT", "B.TXT"},
         {"X.TXT"}},
        {{"@REN A.TXT D\\X.TXT"}, "", "Invalid parameter - D\\X.TXT\n", {"A.TXT"}, {}},
        {{"@TYPE a.txt", "@TYPE NONE.TXT", "@TYPE"},
         "",
         "aaa\r\nFile not found - NONE.TXT\nRequired parameter missing\n",
         {},
         {}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.lines[0]);
        p.console.push_keys(one.keys);
        run(one.lines);
        EXPECT_EQ(out, one.shown);
        for (const char* name : one.present) EXPECT_TRUE(there(name)) << name;
        for (const char* name : one.absent) EXPECT_FALSE(there(name)) << name;
        for (const char* extra : {"C.TXT", "A.OLD", "B.OLD", "D"})
            std::filesystem::remove_all(c_ + "/" + extra);
        put("A.TXT", "aaa\r\n");
        put("B.TXT", "bbb\r\n");
    }
}

// A name without a dot names the file without an extension only, and a
// pattern without a dot reaches only such names (DOS's FCB reading): never
// README.TXT for README, never DESIGN.BAT for DESIGN.
TEST_F(FilesTest, NamesWithoutDotReachOnlyNamesWithoutExtension) {
    struct Case {
        std::vector<std::string> lines;
        const char* shown;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        {{"@IF EXIST README ECHO plain", "@IF EXIST README.TXT ECHO dotted",
          "@IF EXIST README. ECHO trailing dot"},
         "dotted\n",
         {},
         {}},
        {{"@COPY README X"}, "File not found - README\n        0 file(s) copied\n", {}, {"X"}},
        {{"@DEL README"}, "File not found\n", {"README.TXT"}, {}},
        {{"@REN README X"}, "Duplicate file name or file not found\n", {"README.TXT"}, {"X"}},
        {{"@TYPE README"}, "File not found - README\n", {}, {}},
        {{"@CD \\DESIGN"}, "Invalid directory\n", {}, {}},
        {{"@MD D", "@COPY README* D"},
         "README2\n        1 file(s) copied\n",
         {"D/README2"},
         {"D/README.TXT"}},
        {{"@DEL *"}, "", {"README.TXT", "DESIGN.BAT", "A.TXT", "T.BAT"}, {"README2"}},
        {{"@DEL README*"}, "", {"README.TXT"}, {"README2"}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.lines.back());
        put("README.TXT", "text\r\n");
        put("README2", "two\r\n");
        put("DESIGN.BAT", "@ECHO design\r\n");
        run(one.lines);
        EXPECT_EQ(out, one.shown);
        for (const char* name : one.present) EXPECT_TRUE(there(name)) << name;
        for (const char* name : one.absent) EXPECT_FALSE(there(name)) << name;
        for (const char* extra : {"X", "D"}) std::filesystem::remove_all(c_ + "/" + extra);
    }
}

// COPY and XCOPY from a disk image with damaged directories and a damaged
// file: the damage is a read fault for what lies in it, the sound files
// beside and below it are copied.
TEST_F(FilesTest, DamageOnTheSourceDiskIsAReadFault) {
    if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
    std::string image = p.root + "/damaged.img";
    ASSERT_TRUE(make_looping_image(image, p.root));
    p.map_drive_to('A', image);
    ASSERT_NE(p.drives(), nullptr) << p.problem();
    // A COPY that a read error spoiled leaves ERRORLEVEL 1; one that went
    // well leaves it as it was.
    EXPECT_EQ(run({"@ECHO OFF", "COPY A:\\SUB\\INNER.TXT C:\\", "COPY A:\\BAD.TXT C:\\",
                   "COPY A:\\SUB\\LOOP\\*.* C:\\", "COPY A:\\SUB2\\*.* C:\\"}),
              1);
    std::string copied_sub2;
    for (int k = 1; k <= 30; ++k) {
        char name[24];
        std::snprintf(name, sizeof name, "A:\\SUB2\\F%02d.TXT\n", k);
        copied_sub2 += name;
    }
    EXPECT_EQ(out,
              "        1 file(s) copied\n"
              "Read fault error reading drive A\n        0 file(s) copied\n"
              "Read fault error reading drive A\n        0 file(s) copied\n" +
                  copied_sub2 + "Read fault error reading drive A\n       30 file(s) copied\n");
    EXPECT_EQ(get("INNER.TXT"), "inner");
    EXPECT_EQ(get("F30.TXT"), "file 30");
    EXPECT_FALSE(there("BAD.TXT"));  // no half copy is left
    EXPECT_EQ(run({"@ECHO OFF", "COPY A:\\BAD.TXT C:\\ > NUL", "IF ERRORLEVEL 1 ECHO spoiled",
                   "COPY A:\\SUB\\INNER.TXT C:\\ > NUL"}),
              1);
    EXPECT_EQ(out, "spoiled\n");
    EXPECT_EQ(run({"@ECHO OFF", "COPY A:\\SUB\\INNER.TXT C:\\ > NUL"}), 0);

    // XCOPY stops at the first read fault, with ERRORLEVEL 5.
    EXPECT_EQ(run({"@ECHO OFF", "XCOPY A:\\ C:\\OUT\\ /S /E", "IF ERRORLEVEL 5 ECHO five"}), 5);
    EXPECT_EQ(out,
              "Reading source file(s)...\nA:\\SIB.TXT\nA:\\BAD.TXT\n"
              "Read fault error reading drive A\n1 File(s) copied\nfive\n");
    EXPECT_EQ(get("OUT/SIB.TXT"), "sibling");
    EXPECT_EQ(run({"@ECHO OFF", "XCOPY A:\\SUB C:\\OUT2\\ /S /E"}), 5);
    EXPECT_EQ(out,
              "Reading source file(s)...\nA:\\SUB\\INNER.TXT\n"
              "Read fault error reading drive A\n1 File(s) copied\n");
    EXPECT_EQ(get("OUT2/INNER.TXT"), "inner");
}

// A disk swapped during PAUSE, the other disk made from the same blank
// master and written over the first in place with its old time put back:
// the COPY after PAUSE copies the new disk's file, not the old directory
// over the new disk's sectors.
TEST_F(FilesTest, ADiskSwappedDuringPauseIsTheNewDisk) {
    if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
    ASSERT_TRUE(make_twin_disks(p.root));
    std::string image = p.root + "/floppy.img";
    ASSERT_TRUE(write_file(image, read_file(p.root + "/twin1.img")));
    p.map_drive_to('A', image);
    ASSERT_NE(p.drives(), nullptr) << p.problem();
    // The swap while the batch program waits at PAUSE; the batch job goes
    // on in a second program on the same drive layer (the console's key
    // hook runs at the first poll for Ctrl+C, before the first line).
    p.console.push_keys(" ");
    run({"@ECHO OFF", "COPY A:\\README.TXT C:\\ONE.TXT", "PAUSE"});
    ASSERT_TRUE(overwrite_in_place(image, p.root + "/twin2.img"));
    run({"@ECHO OFF", "COPY A:\\README.TXT C:\\TWO.TXT",
         "IF EXIST A:\\FILLER.DAT ECHO second disk"});
    EXPECT_EQ(get("ONE.TXT"), std::string(1500, '1'));
    EXPECT_EQ(get("TWO.TXT"), std::string(1500, '2'));
    EXPECT_NE(out.find("second disk\n"), std::string::npos) << out;
}

TEST_F(FilesTest, TypeStopsAtCtrlZ) {
    put("Z.TXT", "shown\x1Ahidden");
    run({"@TYPE Z.TXT"});
    EXPECT_EQ(out, "shown");
}

TEST_F(FilesTest, Directories) {
    struct Case {
        std::vector<std::string> lines;
        const char* shown;
    };
    const Case cases[] = {
        {{"@MD NEW", "@CD new", "@CD", "@CD..", "@CD", "@CD NEW\\", "@CD\\", "@CD"},
         "C:\\NEW\nC:\\\nC:\\\n"},
        {{"@MKDIR NEW", "@MD NEW", "@MD", "@MD NODIR\\NEW"},
         "Unable to create directory\nRequired parameter missing\nUnable to create directory\n"},
        {{"@CHDIR NONE", "@CD A.TXT", "@CD Q:\\"},
         "Invalid directory\nInvalid directory\nInvalid drive specification\n"},
        {{"@MD NEW", "@RD NEW", "@IF EXIST NEW\\NUL ECHO still there"}, ""},
        {{"@RMDIR NONE", "@RD A.TXT", "@RD"},
         "Invalid path, not directory,\nor directory not empty\n"
         "Invalid path, not directory,\nor directory not empty\nRequired parameter missing\n"},
        {{"@MD FULL", "@COPY A.TXT FULL", "@RD FULL", "@IF EXIST FULL\\A.TXT ECHO kept"},
         "        1 file(s) copied\nInvalid path, not directory,\nor directory not empty\nkept\n"},
        {{"@MD HERE", "@CD HERE", "@RD \\HERE", "@CD A:\\", "@A:", "@CD"},
         "Attempt to remove current directory - C:\\HERE\nA:\\\n"},
        {{"@CD A:\\", "@MD A:\\X", "@CD A:X", "@CD A:", "@CD"}, "A:\\X\nC:\\\n"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.lines[0]);
        run(one.lines);
        EXPECT_EQ(out, one.shown);
        for (const char* extra : {"NEW", "FULL", "HERE"})
            std::filesystem::remove_all(c_ + "/" + extra);
        std::filesystem::remove_all(a_ + "/X");
        p.drives()->drop_caches();
    }
}

}  // namespace

namespace {

TEST_F(FilesTest, OutputToAFileOrToNul) {
    p.console.push_keys("k");
    EXPECT_EQ(run({"@ECHO OFF", "COPY A.TXT C.TXT > NUL", "ECHO hello > OUT.TXT",
                   "ECHO more>>out.txt", "PAUSE >nul", "TYPE A.TXT | MORE", "SORT < A.TXT",
                   "ECHO lost > Q:\\F.TXT", "TYPE OUT.TXT"}),
              0);
    EXPECT_EQ(get("C.TXT"), "aaa\r\n");
    EXPECT_EQ(get("OUT.TXT"), "hello \r\nmore\r\n");
    EXPECT_EQ(out,
              "Bad command or file name\nBad command or file name\nInvalid drive specification\n"
              "hello \r\nmore\r\n");
    EXPECT_EQ(p.console.keys_left(), 0u);
}

TEST_F(FilesTest, WithEchoOnTheLineIsShownWithItsRedirection) {
    EXPECT_EQ(run({"COPY A.TXT C.TXT >NUL"}), 0);
    EXPECT_EQ(out, "\nC:\\>COPY A.TXT C.TXT >NUL\n");
}

}  // namespace
