// Batch programs that copy whole trees, copy files onto themselves, use
// DOS's devices, write to a write-protected disk, rename with templates and
// delete every file: the files they leave and the console text.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/batch/batch_fixture.h"
#include "tests/support/fat_images.h"

namespace {

using batch_test::BatchTest;

// A case of a table: the batch program's lines, the keys it is given, what
// it shows, its ERRORLEVEL at the end, and the files below C: it leaves
// (bytes; nullptr: not there).
struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* keys;
    const char* shown;
    int level;
    std::vector<std::pair<const char*, const char*>> files;
};

class CopiesTest : public BatchTest {
  protected:
    void SetUp() override {
        BatchTest::SetUp();
        lay_out();
    }
    void lay_out() {
        put("A.TXT", "aaa\r\n");
        put("B.TXT", "bbb\r\n");
        put("SUB/S.TXT", "sss\r\n");
        p.drives()->drop_caches();
    }
    // Runs each case, removing the files named in made and laying out the
    // files again (with before's) after each.
    void run_table(const std::vector<Case>& cases, const std::vector<const char*>& made,
                   const std::function<void()>& before = {}) {
        for (const Case& one : cases) {
            SCOPED_TRACE(one.name);
            if (before) before();
            p.console.push_keys(one.keys);
            EXPECT_EQ(run(one.lines), one.level);
            EXPECT_EQ(out, one.shown);
            for (const auto& [path, bytes] : one.files) {
                EXPECT_EQ(there(path), bytes != nullptr) << path;
                if (bytes != nullptr) {
                    EXPECT_EQ(get(path), bytes) << path;
                }
            }
            for (const char* extra : made) std::filesystem::remove_all(c_ + "/" + extra);
            lay_out();
        }
    }
};

TEST_F(CopiesTest, XcopyOfATreeCopiesEveryDirectory) {
    // More files in one directory than the drive layer keeps searches at
    // hand: the search of SRC's directories must still find B.
    std::string shown =
        "Does \\DST specify a file name\nor directory name on the target\n"
        "(F = file, D = directory)?D\nReading source file(s)...\n";
    for (int i = 1; i <= 31; ++i) {
        std::string name = "F" + std::to_string(i) + ".TXT";
        put("SRC/A/" + name, name);
    }
    put("SRC/B/ONLY.TXT", "only");
    p.drives()->drop_caches();
    for (const char* dir : {"A", "B"}) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(c_ + "/SRC/" + dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            shown += std::string("\\SRC\\") + dir + "\\" + name + "\n";
    }
    shown += "32 File(s) copied\n";
    p.console.push_keys("d");
    EXPECT_EQ(run({"@ECHO OFF", "XCOPY \\SRC \\DST /S"}), 0);
    EXPECT_EQ(out, shown);
    for (int i = 1; i <= 31; ++i) {
        std::string name = "F" + std::to_string(i) + ".TXT";
        EXPECT_EQ(get("DST/A/" + name), name);
    }
    EXPECT_EQ(get("DST/B/ONLY.TXT"), "only");
}

TEST_F(CopiesTest, AFileIsNeverCopiedOntoItself) {
    ASSERT_EQ(::symlink("SUB", (c_ + "/LNK").c_str()), 0);
    p.map_drive_to('E', c_);
    ASSERT_NE(p.drives(), nullptr) << p.problem();
    const char* refused = "File cannot be copied onto itself\n";
    const char* copy_refused = "File cannot be copied onto itself\n        0 file(s) copied\n";
    const std::pair<const char*, const char*> whole_a{"A.TXT", "aaa\r\n"};
    const std::pair<const char*, const char*> whole_s{"SUB/S.TXT", "sss\r\n"};
    run_table(
        {
            {"XCOPY into its own directory", {"@XCOPY A.TXT ."}, "", refused, 4, {whole_a}},
            {"XCOPY onto its own name", {"@XCOPY A.TXT A.TXT"}, "", refused, 4, {whole_a}},
            {"XCOPY of wildcards into their own directory",
             {"@XCOPY *.TXT C:\\"},
             "",
             refused,
             4,
             {whole_a, {"B.TXT", "bbb\r\n"}}},
            {"XCOPY into its own directory named with a backslash",
             {"@XCOPY SUB\\S.TXT SUB\\"},
             "",
             refused,
             4,
             {whole_s}},
            {"XCOPY through a link to its directory",
             {"@XCOPY SUB\\S.TXT LNK\\"},
             "",
             refused,
             4,
             {whole_s}},
            {"XCOPY through another drive over the same folder",
             {"@XCOPY C:\\A.TXT E:\\"},
             "",
             refused,
             4,
             {whole_a}},
            {"COPY through another drive over the same folder",
             {"@COPY C:\\A.TXT E:\\A.TXT"},
             "",
             copy_refused,
             0,
             {whole_a}},
            {"COPY through a link to its directory",
             {"@COPY SUB\\S.TXT LNK\\S.TXT"},
             "",
             copy_refused,
             0,
             {whole_s}},
            {"COPY joining a file through a link into itself",
             {"@COPY A.TXT+SUB\\S.TXT LNK\\S.TXT"},
             "",
             "A.TXT\nSUB\\S.TXT\nContent of destination lost before copy\n        1 file(s) "
             "copied\n",
             0,
             {{"SUB/S.TXT", "aaa\r\n\x1A"}}},
            {"XCOPY of another file of the same name goes on",
             {"@XCOPY SUB\\S.TXT ."},
             "",
             "Reading source file(s)...\nSUB\\S.TXT\n1 File(s) copied\n",
             0,
             {{"S.TXT", "sss\r\n"}, whole_s}},
        },
        {"S.TXT"});
}

TEST_F(CopiesTest, ARefusedCyclicXcopyMakesNothing) {
    put("SRC/ONE.TXT", "one");
    run_table({{"a new target inside the source",
                {"@XCOPY SRC SRC\\NEW\\ /S"},
                "",
                "Cannot perform a cyclic copy\n",
                4,
                {{"SRC/NEW", nullptr}, {"SRC/ONE.TXT", "one"}}},
               {"a new target asked for inside the source",
                {"@XCOPY SRC SRC\\ASKED /S /E"},
                "d",
                "Does SRC\\ASKED specify a file name\nor directory name on the target\n"
                "(F = file, D = directory)?D\nCannot perform a cyclic copy\n",
                4,
                {{"SRC/ASKED", nullptr}}}},
              {});
}

TEST_F(CopiesTest, DevicesAreDevicesInEveryDirectory) {
    put("con.txt", "host file\r\n");
    run_table(
        {
            {"COPY to NUL and to NUL in a directory",
             {"@COPY A.TXT NUL", "@COPY A.TXT SUB\\NUL.TXT"},
             "",
             "        1 file(s) copied\n        1 file(s) copied\n",
             0,
             {{"NUL", nullptr}, {"SUB/NUL.TXT", nullptr}}},
            {"output into devices with extensions",
             {"@ECHO x > NUL.TXT", "@ECHO x > LPT1.TXT", "@ECHO x >> SUB\\NUL", "@ECHO x > PRN",
              "@ECHO x > COM2.DAT", "@ECHO x > AUX"},
             "",
             "",
             0,
             {{"NUL.TXT", nullptr}, {"LPT1.TXT", nullptr}, {"PRN", nullptr}, {"AUX", nullptr}}},
            {"output into CON reaches the screen",
             {"@ECHO to the screen > CON", "@COPY A.TXT CON"},
             "",
             "to the screen \r\naaa\r\n        1 file(s) copied\n",
             0,
             {{"CON", nullptr}}},
            {"COPY from CON reads the keyboard until Ctrl+Z",
             {"@COPY CON TYPED.TXT"},
             "line one\rtwo\x1A",
             "line one\r\ntwo^Z\r\n        1 file(s) copied\n",
             0,
             {{"TYPED.TXT", "line one\r\ntwo"}}},
            {"no directory and no rename of a device's name",
             {"@MD CON", "@MD SUB\\PRN.DIR", "@REN A.TXT LPT2.TXT", "@REN B.TXT CLOCK$"},
             "",
             "Unable to create directory\nUnable to create directory\n"
             "Duplicate file name or file not found\nDuplicate file name or file not found\n",
             0,
             {{"A.TXT", "aaa\r\n"}, {"B.TXT", "bbb\r\n"}, {"CON", nullptr}}},
            {"IF EXIST of devices and of a directory's NUL",
             {"@IF EXIST CON ECHO con", "@IF EXIST lpt1.txt ECHO lpt1",
              "@IF EXIST SUB\\NUL ECHO sub", "@IF EXIST NONE\\NUL ECHO none",
              "@IF EXIST A.TXT\\NUL ECHO a file", "@IF NOT EXIST NONE\\NUL ECHO not none"},
             "",
             "con\nlpt1\nsub\nnot none\n",
             0,
             {}},
            {"a host file of a device's name is not found and its name is the device's",
             {"@COPY *.TXT SUB", "@COPY A.TXT CON.TXT"},
             "",
             "A.TXT\nB.TXT\n        2 file(s) copied\naaa\r\n        1 file(s) copied\n",
             0,
             {{"con.txt", "host file\r\n"}, {"SUB/CON.TXT", nullptr}, {"SUB/A.TXT", "aaa\r\n"}}},
        },
        {"SUB/A.TXT", "SUB/B.TXT", "TYPED.TXT"});
}

TEST_F(CopiesTest, RenameTemplatesAndDeletingEveryFile) {
    auto files = [this] {
        put("LONGNAME.DOC", "doc");
        put("D/ONE.TXT", "1");
        put("D/TWO", "2");
        p.drives()->drop_caches();
    };
    run_table(
        {
            {"the template *. drops the extension",
             {"@REN LONGNAME.DOC *."},
             "",
             "",
             0,
             {{"LONGNAME", "doc"}, {"LONGNAME.DOC", nullptr}}},
            {"a name without extension that is there is a duplicate",
             {"@REN LONGNAME.DOC *.", "@REN A.TXT LONGNAME"},
             "",
             "Duplicate file name or file not found\n",
             0,
             {{"LONGNAME", "doc"}, {"A.TXT", "aaa\r\n"}}},
            {"DEL of ????????.??? asks as DEL *.* does",
             {"@DEL D\\????????.???"},
             "n",
             "All files in directory will be deleted!\nAre you sure (Y/N)?N\n",
             0,
             {{"D/ONE.TXT", "1"}, {"D/TWO", "2"}}},
            {"and deletes them when told so",
             {"@DEL D\\*.???"},
             "y",
             "All files in directory will be deleted!\nAre you sure (Y/N)?Y\n",
             0,
             {{"D/ONE.TXT", nullptr}, {"D/TWO", nullptr}}},
            {"fewer wildcards ask nothing",
             {"@DEL D\\???.TXT"},
             "",
             "",
             0,
             {{"D/ONE.TXT", nullptr}, {"D/TWO", "2"}}},
        },
        {"LONGNAME", "LONGNAME.DOC", "D"}, files);
}

class WriteProtectedTest : public BatchTest {
  protected:
    void SetUp() override {
        BatchTest::SetUp();
        if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
        std::string image = p.root + "/floppy.img";
        std::string host = p.root + "/F.TXT";
        ASSERT_TRUE(write_file(host, "floppy"));
        ASSERT_TRUE(make_fat_image(image, 1440, 12, 0x1234ABCD));
        ASSERT_TRUE(image_put(image, host, "::F.TXT"));
        ASSERT_TRUE(image_mkdir(image, "::SUB"));
        p.map_drive_to('A', image);
        ASSERT_NE(p.drives(), nullptr) << p.problem();
        put("A.TXT", "aaa\r\n");
    }
};

TEST_F(WriteProtectedTest, WritesFailAsAfterFailWithoutAPromptOrAKeyRead) {
    const char* protect = "Write protect error writing drive A\n";
    struct Row {
        std::vector<std::string> lines;
        std::string shown;
        int level;
    };
    const Row rows[] = {
        {{"@COPY A.TXT A:\\"},
         std::string(protect) + "File creation error\n        0 file(s) copied\n",
         0},
        {{"@ECHO x > A:\\O.TXT"}, std::string(protect) + "File creation error\n", 0},
        {{"@MD A:\\NEW"}, std::string(protect) + "Unable to create directory\n", 0},
        {{"@RD A:\\SUB"},
         std::string(protect) + "Invalid path, not directory,\nor directory not empty\n",
         0},
        {{"@DEL A:\\F.TXT"}, std::string(protect) + "Access denied\n", 0},
        {{"@REN A:\\F.TXT G.TXT"},
         std::string(protect) + "Duplicate file name or file not found\n",
         0},
        {{"@XCOPY A.TXT A:\\"},
         "Reading source file(s)...\nA.TXT\n" + std::string(protect) +
             "File creation error\n0 File(s) copied\n",
         5},
        {{"@XCOPY A.TXT A:\\NEW\\"}, std::string(protect) + "Unable to create directory\n", 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lines[0]);
        p.console.push_keys("x");
        EXPECT_EQ(run(row.lines), row.level);
        EXPECT_EQ(out, row.shown);
        EXPECT_EQ(con_poll_key(), 'x');  // no key was read
        EXPECT_EQ(con_poll_key(), -1);
    }
}

}  // namespace
