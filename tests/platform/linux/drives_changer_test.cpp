// A drive of several disks: a file opened for reading in the root that the
// disk in the drive lacks brings in the first other disk that has it.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/clib/dos_calls.h"
#include "tests/support/test_platform.h"

namespace {

class DrivesChanger : public ::testing::Test {
  protected:
    void SetUp() override {
        c_ = platform_.map_drive('C');
        disks_ = platform_.map_changer('A', 3);
        write_file(disks_[0] + "/DISKLIST", "1");
        write_file(disks_[0] + "/SUB/DEEP.DAT", "deep1");
        write_file(disks_[1] + "/GRAIN1.BIT", "g2");
        write_file(disks_[1] + "/SHARED.DAT", "s2");
        write_file(disks_[1] + "/ONLY2/X.DAT", "x2");
        write_file(disks_[2] + "/GRAIN1.BIT", "g3");
        write_file(disks_[2] + "/SHARED.DAT", "s3");
        write_file(disks_[2] + "/ALL.PAR", "p3");
        write_file(disks_[2] + "/SUB/DEEP.DAT", "deep3");
        ASSERT_NE(platform_.drives(), nullptr) << platform_.problem();
    }

    std::string read(const char* path) {
        int handle = dos_open(path, dos::OPEN_READ);
        if (handle < 0) return "<missing>";
        char buffer[64];
        long got = dos_read(handle, buffer, sizeof buffer);
        dos_close(handle);
        return std::string(buffer, got > 0 ? static_cast<size_t>(got) : 0);
    }
    int disk() { return platform_.drive_hooks.current_disk[0]; }
    std::string current_dir() {
        char text[dos::PATH_TEXT_SIZE];
        platform_.drives()->get_current_dir(0, text, sizeof text);
        return text;
    }

    TestPlatform platform_;
    std::string c_;
    std::vector<std::string> disks_;
};

TEST_F(DrivesChanger, TheFirstDiskIsInTheDriveAtStart) {
    EXPECT_EQ(disk(), 0);
    EXPECT_EQ(read("A:\\DISKLIST"), "1");
    EXPECT_EQ(disk(), 0);
}

TEST_F(DrivesChanger, AMissingRootFileBringsTheFirstOtherDiskThatHasIt) {
    EXPECT_EQ(read("A:\\GRAIN1.BIT"), "g2");
    EXPECT_EQ(disk(), 1);
    EXPECT_EQ(read("A:\\SHARED.DAT"), "s2");  // the disk in the drive has it
    EXPECT_EQ(disk(), 1);
    EXPECT_EQ(read("A:\\DISKLIST"), "1");  // from the start of the list again
    EXPECT_EQ(disk(), 0);
    EXPECT_EQ(read("a:\\all.par"), "p3");
    EXPECT_EQ(disk(), 2);
    EXPECT_EQ(read("A:\\NOWHERE.DAT"), "<missing>");  // none has it: no change
    EXPECT_EQ(disk(), 2);
}

TEST_F(DrivesChanger, TheDirectoryGoesBackToTheRootWithANewDisk) {
    ASSERT_EQ(dos_chdir("A:\\SUB"), 0);
    EXPECT_EQ(read("A:DEEP.DAT"), "deep1");  // below the root: no disk change
    EXPECT_EQ(read("A:ALL.PAR"), "<missing>");
    EXPECT_EQ(disk(), 0);
    EXPECT_EQ(read("A:\\ALL.PAR"), "p3");
    EXPECT_EQ(disk(), 2);
    EXPECT_EQ(current_dir(), "A:\\");
    ASSERT_EQ(dos_chdir("A:\\SUB"), 0);
    EXPECT_EQ(read("A:DEEP.DAT"), "deep3");
    // Relative to the root of the drive.
    ASSERT_EQ(dos_chdir("A:\\"), 0);
    EXPECT_EQ(read("A:DISKLIST"), "1");
    EXPECT_EQ(disk(), 0);
}

TEST_F(DrivesChanger, NothingElseChangesDisks) {
    dos::FindBlock block;
    EXPECT_LT(dos_find_first("A:\\GRAIN1.BIT", dos::ATTR_ALL, &block), 0);
    EXPECT_LT(dos_chdir("A:\\ONLY2"), 0);
    EXPECT_EQ(read("A:\\ONLY2\\X.DAT"), "<missing>");
    int handle = dos_open("A:\\GRAIN1.BIT", dos::OPEN_READ_WRITE);
    EXPECT_LT(handle, 0);
    EXPECT_EQ(disk(), 0);
    // A file created in the root lands on the disk in the drive.
    handle = dos_create("A:\\NEW.DAT");
    ASSERT_GE(handle, 0);
    dos_close(handle);
    EXPECT_TRUE(host_exists(disks_[0] + "/NEW.DAT"));
    EXPECT_EQ(disk(), 0);
}

TEST_F(DrivesChanger, TheOtherDisksAreHiddenInOtherDrives) {
    platform_.map_drive_to('D', platform_.root + "/drive_A");
    ASSERT_NE(platform_.drives(), nullptr);
    dos::FindBlock block;
    EXPECT_LT(dos_find_first("D:\\*.*", dos::ATTR_ALL, &block), 0);
}

}  // namespace
