// A drive's list with patterns: the matching folders and images in natural
// order, matches that are no disk skipped with a warning, an entry that
// exists as written taken literally, a pattern that matches nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clib/dos_calls.h"
#include "tests/support/fat_images.h"
#include "tests/support/test_platform.h"

namespace {

class DrivesDiskSet : public ::testing::Test {
  protected:
    void SetUp() override { platform_.map_drive('C'); }

    // Opens the file and says which disk of A: it was found on.
    int disk_with(const char* path) {
        int handle = dos_open(path, dos::OPEN_READ);
        if (handle < 0) return handle;
        dos_close(handle);
        return platform_.drive_hooks.current_disk[0];
    }
    // Maps A: and gives what the drive layer wrote on stderr meanwhile.
    // The warnings, one line each, as the program writes them.
    std::string map_a(const std::string& value) {
        platform_.map_drive_to('A', value);
        std::string lines;
        for (const std::string& line : platform_.drive_warnings) lines += "test: " + line + "\n";
        return lines;
    }

    TestPlatform platform_;
};

TEST_F(DrivesDiskSet, APatternStandsForItsFoldersAndImagesInNaturalOrder) {
    if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
    std::string set = platform_.root + "/set";
    ASSERT_TRUE(write_file_behind(set + "/disk1/ONLY1.KEY", "1"));
    ASSERT_TRUE(write_file_behind(set + "/disk10/ONLY10.KEY", "10"));
    ASSERT_TRUE(write_file_behind(set + "/disk3.txt", "notes, no disk"));
    ASSERT_TRUE(write_file_behind(set + "/src/ONLY2.KEY", "2"));
    ASSERT_TRUE(make_fat_image(set + "/disk2.img", 1440, 12, 2));
    ASSERT_TRUE(image_put(set + "/disk2.img", set + "/src/ONLY2.KEY", "::ONLY2.KEY"));
    std::string warnings = map_a(set + "/disk*");
    ASSERT_NE(platform_.drives(), nullptr) << platform_.problem();
    EXPECT_EQ(platform_.drive_hooks.drive_root[0], set + "/disk1");
    EXPECT_EQ(disk_with("A:\\ONLY10.KEY"), 2);
    EXPECT_EQ(disk_with("A:\\ONLY2.KEY"), 1);
    EXPECT_EQ(disk_with("A:\\ONLY1.KEY"), 0);
    EXPECT_NE(warnings.find(": DOS_DRIVE_A: " + set + "/disk3.txt: not a disk;"), std::string::npos)
        << warnings;
    EXPECT_EQ(warnings.find("disk10"), std::string::npos) << warnings;
}

TEST_F(DrivesDiskSet, PatternsAndPlainEntriesMixInOneList) {
    std::string set = platform_.root + "/set";
    ASSERT_TRUE(write_file_behind(set + "/first/FIRST.KEY", "f"));
    ASSERT_TRUE(write_file_behind(set + "/more/b2/B2.KEY", "b2"));
    ASSERT_TRUE(write_file_behind(set + "/more/b12/B12.KEY", "b12"));
    ASSERT_TRUE(write_file_behind(set + "/last/LAST.KEY", "l"));
    map_a(set + "/first:" + set + "/more/b*:" + set + "/last");
    ASSERT_NE(platform_.drives(), nullptr) << platform_.problem();
    EXPECT_EQ(disk_with("A:\\LAST.KEY"), 3);
    EXPECT_EQ(disk_with("A:\\B12.KEY"), 2);
    EXPECT_EQ(disk_with("A:\\B2.KEY"), 1);
}

TEST_F(DrivesDiskSet, AnEntryThatExistsAsWrittenIsTakenLiterally) {
    std::string set = platform_.root + "/set";
    ASSERT_TRUE(write_file_behind(set + "/disk*/STAR.KEY", "*"));
    ASSERT_TRUE(write_file_behind(set + "/disk1/ONE.KEY", "1"));
    ASSERT_TRUE(write_file_behind(set + "/disk?/MARK.KEY", "?"));
    std::string warnings = map_a(set + "/disk*");
    ASSERT_NE(platform_.drives(), nullptr) << platform_.problem();
    EXPECT_EQ(platform_.drive_hooks.drive_root[0], set + "/disk*");
    EXPECT_EQ(disk_with("A:\\STAR.KEY"), 0);
    EXPECT_EQ(disk_with("A:\\ONE.KEY"), dos::ERR_FILE_NOT_FOUND);  // no second disk
    map_a(set + "/disk?");
    ASSERT_NE(platform_.drives(), nullptr);
    EXPECT_EQ(disk_with("A:\\MARK.KEY"), 0);
    EXPECT_EQ(warnings, "");
}

TEST_F(DrivesDiskSet, APatternThatMatchesNoDiskLeavesThatDiskOut) {
    std::string set = platform_.root + "/set";
    ASSERT_TRUE(write_file_behind(set + "/notes.txt", "no disk"));
    ASSERT_TRUE(write_file_behind(set + "/disk1/ONE.KEY", "1"));
    std::string warnings = map_a(set + "/*.img");
    ASSERT_NE(platform_.drives(), nullptr) << platform_.problem();
    EXPECT_FALSE(platform_.drives()->drive_exists(0));
    EXPECT_NE(warnings.find(": DOS_DRIVE_A: " + set + "/*.img: no disk matches;"),
              std::string::npos)
        << warnings;
    warnings = map_a(set + "/*.txt:" + set + "/disk1");
    ASSERT_NE(platform_.drives(), nullptr);
    EXPECT_EQ(platform_.drive_hooks.drive_root[0], set + "/disk1");
    EXPECT_NE(warnings.find(set + "/notes.txt: not a disk;"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find(set + "/*.txt: no disk matches;"), std::string::npos) << warnings;
}

}  // namespace
