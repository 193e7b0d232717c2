// Path texts of the command processor: templates, the parts of a path,
// joining, full forms and directories on the scratch drive.
#include "batch/paths.h"

#include <string>

#include "common/text.h"
#include "platform/clib/dos_calls.h"
#include "tests/batch/batch_fixture.h"

namespace {

using batch_test::BatchTest;

TEST(ApplyTemplate, MapsNamesAsRenAndCopyDo) {
    struct Case {
        const char* name;
        const char* pattern;
        const char* result;
    };
    const Case cases[] = {
        {"LT.DAT", "*.BAK", "LT.BAK"},     {"LT.DAT", "X*.*", "XT.DAT"},
        {"README", "*.TXT", "README.TXT"}, {"PD1.DAT", "??X.*", "PDX.DAT"},
        {"A.TXT", "B.TXT", "B.TXT"},       {"LONGNAME.EXT", "*", "LONGNAME"},
        {"AB.C", "???.??", "AB.C"},        {"GRAIN1.BIT", "*.", "GRAIN1"},
    };
    for (const Case& one : cases) {
        char out[16];
        apply_template(one.name, one.pattern, out, sizeof out);
        EXPECT_STREQ(out, one.result) << one.name << " under " << one.pattern;
    }
}

TEST(SplitAndJoin, PathParts) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
    };
    const Case cases[] = {
        {"A:\\X\\*.TXT", "A:\\X\\", "*.TXT"}, {"B:NAME", "B:", "NAME"},     {"NAME", "", "NAME"},
        {"\\ROOT.BAT", "\\", "ROOT.BAT"},     {"C:/X/Y.Z", "C:/X/", "Y.Z"}, {"DIR\\", "DIR\\", ""},
    };
    for (const Case& one : cases) {
        char directory[80], name[16], joined[80];
        split_path(one.path, directory, sizeof directory, name, sizeof name);
        EXPECT_STREQ(directory, one.directory) << one.path;
        EXPECT_STREQ(name, one.name) << one.path;
        ASSERT_TRUE(text::join_path(joined, directory, name, sizeof joined));
        EXPECT_STREQ(joined, one.path);
    }
    char out[80];
    ASSERT_TRUE(text::join_path(out, "C:\\X", "Y", sizeof out));
    EXPECT_STREQ(out, "C:\\X\\Y");
    char small[4];
    EXPECT_FALSE(text::join_path(small, "C:\\X", "Y", sizeof small));
    EXPECT_TRUE(has_wildcards("A?.TXT"));
    EXPECT_FALSE(has_wildcards("A.TXT"));
}

TEST_F(BatchTest, FullPathsAndDirectories) {
    ASSERT_TRUE(make_host_dir(c_ + "/Design/Library"));
    ASSERT_TRUE(make_host_dir(a_ + "/DISK"));
    p.drives()->drop_caches();
    ASSERT_EQ(dos_chdir("\\DESIGN"), 0);
    ASSERT_EQ(dos_chdir("A:\\DISK"), 0);
    struct Case {
        const char* path;
        const char* full;
    };
    const Case cases[] = {
        {"library", "C:\\DESIGN\\LIBRARY"},
        {"..", "C:\\"},
        {"..\\..\\X", "C:\\X"},
        {".\\A.TXT", "C:\\DESIGN\\A.TXT"},
        {"\\", "C:\\"},
        {"A:", "A:\\DISK"},
        {"a:x.dat", "A:\\DISK\\X.DAT"},
        {"A:\\", "A:\\"},
        {"", "C:\\DESIGN"},
        {"LIBRARY\\.\\Y\\", "C:\\DESIGN\\LIBRARY\\Y"},
    };
    for (const Case& one : cases) {
        char full[80];
        ASSERT_TRUE(full_path(one.path, full, sizeof full)) << one.path;
        EXPECT_STREQ(full, one.full) << one.path;
    }
    char full[80];
    EXPECT_FALSE(full_path("Q:\\X", full, sizeof full));
    EXPECT_TRUE(is_directory("LIBRARY"));
    EXPECT_TRUE(is_directory("A:"));
    EXPECT_TRUE(is_directory("\\"));
    EXPECT_TRUE(is_directory(".."));
    EXPECT_FALSE(is_directory("NONE"));
    put("DESIGN/FILE.DAT", "x");
    EXPECT_FALSE(is_directory("FILE.DAT"));
    EXPECT_EQ(path_drive("a:\\x"), 0);
    EXPECT_EQ(path_drive("x"), 2);
}

}  // namespace
