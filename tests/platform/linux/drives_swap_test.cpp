// A disk swapped in a drive other than the one current at start is
// noticed although nothing on the host says so: a folder whose directory
// time was put back, an image replaced by another of the same size and
// time. The start drive keeps trusting its directories' times.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/clib/dos_calls.h"
#include "tests/support/dos_files.h"
#include "tests/support/fat_images.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_platform.h"

namespace {

constexpr int64_t OLD_TIME = 1500000000;  // long before the test: a settled listing

// Puts a time back as another program would: the drive layer is not told.
bool set_time_behind(const std::string& path, int64_t seconds) {
    timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool opens(const char* path) {
    int handle = dos_open(path, dos::OPEN_READ);
    if (handle < 0) return false;
    dos_close(handle);
    return true;
}

bool found(const char* spec) {
    dos::FindBlock block;
    return dos_find_first(spec, 0, &block) == 0;
}

class DrivesSwap : public ::testing::Test {
  protected:
    void SetUp() override {
        c_ = platform_.map_drive('C');
        a_ = platform_.root + "/floppy";
        ASSERT_TRUE(write_file_behind(c_ + "/HARD.DAT", "c"));
        ASSERT_TRUE(set_host_mtime(c_, OLD_TIME, 0));
    }
    long reads() const { return platform_.drive_hooks.listing_reads; }

    TestPlatform platform_;
    std::string c_;
    std::string a_;
};

TEST_F(DrivesSwap, AFolderSwappedUnderTheSameTimeIsReadAgainOnAMiss) {
    ASSERT_TRUE(write_file_behind(a_ + "/DISK1.KEY", "1"));
    ASSERT_TRUE(set_host_mtime(a_, OLD_TIME, 0));
    platform_.map_drive_to('A', a_);
    ASSERT_NE(platform_.drives(), nullptr) << platform_.problem();
    EXPECT_TRUE(opens("A:\\DISK1.KEY"));
    EXPECT_FALSE(opens("A:\\DISK2.KEY"));
    // The other disk goes in, behind the layer; the directory shows the old time.
    ASSERT_EQ(std::remove((a_ + "/DISK1.KEY").c_str()), 0);
    ASSERT_TRUE(write_file_behind(a_ + "/DISK2.KEY", "2"));
    ASSERT_TRUE(set_time_behind(a_, OLD_TIME));
    EXPECT_TRUE(opens("A:\\DISK2.KEY"));
    EXPECT_FALSE(opens("A:\\DISK1.KEY"));  // the cache's name fails on the host
    EXPECT_TRUE(found("A:\\DISK2.KEY"));
    EXPECT_FALSE(found("A:\\DISK1.KEY"));
}

TEST_F(DrivesSwap, HitsCostNothingAndTheStartDriveTrustsItsTimes) {
    ASSERT_TRUE(write_file_behind(a_ + "/DISK1.KEY", "1"));
    ASSERT_TRUE(set_host_mtime(a_, OLD_TIME, 0));
    platform_.map_drive_to('A', a_);
    ASSERT_NE(platform_.drives(), nullptr) << platform_.problem();
    EXPECT_TRUE(opens("A:\\DISK1.KEY"));
    EXPECT_TRUE(opens("C:\\HARD.DAT"));
    EXPECT_FALSE(opens("C:\\MISSING.DAT"));
    long before = reads();
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(opens("A:\\DISK1.KEY"));
        EXPECT_TRUE(opens("C:\\HARD.DAT"));
        EXPECT_FALSE(opens("C:\\MISSING.DAT"));
    }
    EXPECT_EQ(reads(), before);
    EXPECT_FALSE(opens("A:\\MISSING.DAT"));
    EXPECT_EQ(reads(), before + 1);
}

class DrivesSwapImage : public DrivesSwap {
  protected:
    void SetUp() override {
        if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
        DrivesSwap::SetUp();
    }
    // An image with one key file, its time fixed.
    std::string image(int number, uint32_t serial) {
        std::string path = platform_.root + "/made" + std::to_string(number) + ".img";
        std::string key = platform_.root + "/DISK" + std::to_string(number) + ".KEY";
        EXPECT_TRUE(make_fat_image(path, 1440, 12, serial));
        EXPECT_TRUE(write_file_behind(key, std::to_string(number)));
        EXPECT_TRUE(image_put(path, key, "::DISK" + std::to_string(number) + ".KEY"));
        return path;
    }
};

TEST_F(DrivesSwapImage, AnImageOverwrittenInPlaceUnderTheSameTimeIsNoticed) {
    std::string first = image(1, 0x11111111);
    std::string second = image(2, 0x22222222);
    std::string drive_image = platform_.root + "/floppy.img";
    std::ofstream(drive_image, std::ios::binary) << read_file(first);
    ASSERT_TRUE(set_host_mtime(drive_image, OLD_TIME, 0));
    platform_.map_drive_to('A', drive_image);
    ASSERT_NE(platform_.drives(), nullptr) << platform_.problem();
    EXPECT_TRUE(opens("A:\\DISK1.KEY"));
    EXPECT_FALSE(opens("A:\\DISK2.KEY"));
    // Same file, same size, same time: only the boot sector tells.
    std::ofstream(drive_image, std::ios::binary | std::ios::trunc) << read_file(second);
    ASSERT_TRUE(set_time_behind(drive_image, OLD_TIME));
    EXPECT_TRUE(opens("A:\\DISK2.KEY"));
    EXPECT_TRUE(found("A:\\DISK2.KEY"));
    EXPECT_FALSE(opens("A:\\DISK1.KEY"));
}

TEST_F(DrivesSwapImage, AnImageReplacedByAnotherFileIsNoticed) {
    std::string first = image(1, 0x11111111);
    std::string second = image(2, 0x22222222);
    std::string drive_image = platform_.root + "/floppy.img";
    ASSERT_EQ(std::rename(first.c_str(), drive_image.c_str()), 0);
    platform_.map_drive_to('A', drive_image);
    ASSERT_NE(platform_.drives(), nullptr) << platform_.problem();
    int handle = dos_open("A:\\DISK1.KEY", dos::OPEN_READ);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(std::rename(second.c_str(), drive_image.c_str()), 0);
    EXPECT_TRUE(opens("A:\\DISK2.KEY"));
    EXPECT_FALSE(opens("A:\\DISK1.KEY"));
    char buffer[8];
    EXPECT_EQ(dos_read(handle, buffer, sizeof buffer), 1);  // a file open stays on its disk
    EXPECT_EQ(buffer[0], '1');
    dos_close(handle);
}

// Two disks from one blank master, the second written over the first in
// place with the old times put back: the change time and the digest tell.
// A file opened before fails its reads (an invalid disk change) and never
// returns the second disk's bytes.
TEST_F(DrivesSwapImage, TwinsFromOneMasterWrittenOverInPlaceAreTold) {
    ASSERT_TRUE(make_twin_disks(platform_.root));
    std::string drive_image = platform_.root + "/floppy.img";
    ASSERT_TRUE(write_file(drive_image, read_file(platform_.root + "/twin1.img")));
    ASSERT_TRUE(set_host_mtime(drive_image, OLD_TIME, 0));
    platform_.map_drive_to('A', drive_image);
    ASSERT_NE(platform_.drives(), nullptr) << platform_.problem();
    int handle = dos_open("A:\\README.TXT", dos::OPEN_READ);
    ASSERT_GE(handle, 0);
    char buffer[2000];
    ASSERT_EQ(dos_read(handle, buffer, 100), 100);
    EXPECT_TRUE(found("A:\\ONE.TXT"));
    // As the installer's prompt for the next disk probes its key file: a
    // miss before the swap, a hit after it.
    EXPECT_FALSE(opens("A:\\FILLER.DAT"));
    ASSERT_TRUE(overwrite_in_place(drive_image, platform_.root + "/twin2.img"));
    EXPECT_TRUE(opens("A:\\FILLER.DAT"));
    EXPECT_EQ(dos_read(handle, buffer, sizeof buffer), dos::ERR_READ_FAULT);
    dos_close(handle);
    EXPECT_EQ(read_dos_file("A:\\README.TXT"), std::string(1500, '2'));
    EXPECT_TRUE(found("A:\\FILLER.DAT"));
    EXPECT_FALSE(opens("A:\\ONE.TXT"));
}

// The same on a block device, where nothing in stat changes: the digest
// read at each open tells, and files open on the old disk fail.
TEST_F(DrivesSwapImage, TwinsWrittenOntoABlockDeviceAreTold) {
    ASSERT_TRUE(make_twin_disks(platform_.root));
    std::string backing = platform_.root + "/backing.img";
    ASSERT_TRUE(write_file(backing, read_file(platform_.root + "/twin1.img")));
    LoopDevice loop(backing, false, platform_.root + "/device");
    if (loop.device().empty()) GTEST_SKIP() << loop.why_not();
    const std::string& device = loop.device();
    platform_.map_drive_to('A', device);
    ASSERT_NE(platform_.drives(), nullptr) << platform_.problem();
    int handle = dos_open("A:\\README.TXT", dos::OPEN_READ);
    ASSERT_GE(handle, 0);
    char buffer[2000];
    ASSERT_EQ(dos_read(handle, buffer, 100), 100);
    // The other disk put in: written onto the device itself.
    std::string second = read_file(platform_.root + "/twin2.img");
    int fd = ::open(device.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, second.data(), second.size(), 0), static_cast<ssize_t>(second.size()));
    ASSERT_EQ(::fsync(fd), 0);
    ::close(fd);
    EXPECT_EQ(read_dos_file("A:\\README.TXT"), std::string(1500, '2'));
    EXPECT_EQ(dos_read(handle, buffer, sizeof buffer), dos::ERR_READ_FAULT);
    dos_close(handle);
    EXPECT_FALSE(opens("A:\\ONE.TXT"));
}

}  // namespace
