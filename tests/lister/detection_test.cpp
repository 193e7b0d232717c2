// Telling the edition from the run directory.
#include <gtest/gtest.h>

#include <string>

#include "lister/edition.h"
#include "tests/lister/lister_fixture.h"
#include "tests/support/tagged_writer.h"

namespace {

const std::string SOME_DATA = tagged::Writer().record(-1, "x").bytes();

class DetectionTest : public ListerTest {};

TEST_F(DetectionTest, LibraryDirectoryWithManufacturersIsDesign) {
    put("LIBRARY/MANUFACT.DAT", SOME_DATA);
    EXPECT_EQ(detect_edition(), EDITION_DESIGN);
}

TEST_F(DetectionTest, PmatrialAloneIsDetail) {
    put("PMATRIAL.DAT", SOME_DATA);
    EXPECT_EQ(detect_edition(), EDITION_DETAIL);
}

TEST_F(DetectionTest, NeitherFileCannotBeTold) { EXPECT_EQ(detect_edition(), -1); }

TEST_F(DetectionTest, OnlyTheFirstLibraryEntryIsExamined) {
    struct Case {
        const char* what;
        bool first_is_file;  // LIBRARY is a plain file, else an empty directory
        bool pmatrial;
        int expected;
    } cases[] = {
        {"plain file first, PMATRIAL present", true, true, EDITION_DETAIL},
        {"plain file first, no PMATRIAL", true, false, -1},
        {"directory without MANUFACT.DAT first, PMATRIAL present", false, true, EDITION_DETAIL},
        {"directory without MANUFACT.DAT first, no PMATRIAL", false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_drive();
        if (c.first_is_file)
            put("LIBRARY", SOME_DATA);
        else
            make_dir("LIBRARY");
        put("LIBRARY2/MANUFACT.DAT", SOME_DATA);  // a later LIBRARY directory is ignored
        if (c.pmatrial) put("PMATRIAL.DAT", SOME_DATA);
        EXPECT_EQ(detect_edition(), c.expected);
    }
}

TEST_F(DetectionTest, LibraryNameWithExtensionCountsAndManufactMustBeAFile) {
    put("LIBRARY.OLD/MANUFACT.DAT", SOME_DATA);
    EXPECT_EQ(detect_edition(), EDITION_DESIGN);
    reset_drive();
    make_dir("LIBRARY/MANUFACT.DAT");
    EXPECT_EQ(detect_edition(), -1);
}

TEST_F(DetectionTest, RunDirectoryFromDbdirAndTheCurrentDirectoryComesBack) {
    std::string d = map_drive('D');
    put_at(d, "QV/LIBRARY/MANUFACT.DAT", SOME_DATA);
    host().set_env("DBDIR", "D:\\QV");
    char before[80];
    ASSERT_EQ(dos_getcwd(before, sizeof before), 0);
    int drive = dos_get_drive();
    EXPECT_EQ(detect_edition(), EDITION_DESIGN);
    char after[80];
    ASSERT_EQ(dos_getcwd(after, sizeof after), 0);
    EXPECT_STREQ(after, before);
    EXPECT_EQ(dos_get_drive(), drive);
}

}  // namespace
