// Free space as DOS function 0x36 gives it, file times kept exactly, and
// the plain file calls.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/clib/dos_calls.h"
#include "tests/support/gtest/platform_test.h"

namespace {

class DrivesSpaceTime : public DriveCTest {};

TEST_F(DrivesSpaceTime, FreeSpaceComesInClustersOf32KiBCappedAt65535) {
    dos::FreeSpace space{};
    ASSERT_EQ(dos_free_space(-1, &space), 0);
    EXPECT_EQ(space.bytes_per_sector, 512);
    EXPECT_EQ(space.sectors_per_cluster, 64);
    struct statvfs fs;
    ASSERT_EQ(::statvfs(c_.c_str(), &fs), 0);
    unsigned long long bytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    unsigned long long clusters = std::min(bytes / 32768, 65535ull);
    // The file system may change a little between the two queries.
    EXPECT_NEAR(static_cast<double>(space.available_clusters), static_cast<double>(clusters), 2.0);
    EXPECT_GE(space.total_clusters, space.available_clusters);
    EXPECT_LT(dos_free_space(5, &space), 0);  // F: is not mapped
}

TEST_F(DrivesSpaceTime, ATestCanGiveTheFourValues) {
    test_platform_.map_drive('D');
    dos::HostDrives* drives = test_platform_.drives();
    ASSERT_NE(drives, nullptr);
    // 3,000,000 bytes: 5,859 clusters of 512 bytes, 1 sector each, so to speak.
    dos::FreeSpace given{1, 5859, 512, 60000};
    test_platform_.drive_hooks.space_given[3] = true;
    test_platform_.drive_hooks.space[3] = given;
    dos::FreeSpace space{};
    ASSERT_EQ(dos_free_space(3, &space), 0);
    EXPECT_EQ(space.sectors_per_cluster, 1);
    EXPECT_EQ(space.available_clusters, 5859);
    EXPECT_EQ(space.bytes_per_sector, 512);
    EXPECT_EQ(space.total_clusters, 60000);
    ASSERT_EQ(dos_free_space(2, &space), 0);  // C: keeps the host's
    EXPECT_EQ(space.sectors_per_cluster, 64);
    drives->set_current_drive(3);
    ASSERT_EQ(dos_free_space(-1, &space), 0);
    EXPECT_EQ(space.available_clusters, 5859);
    test_platform_.drive_hooks.space_given[3] = false;
    ASSERT_EQ(dos_free_space(3, &space), 0);
    EXPECT_EQ(space.sectors_per_cluster, 64);
}

TEST_F(DrivesSpaceTime, FileTimesAreKeptToTheNanosecond) {
    int handle = dos_create("C:\\T.DAT");
    ASSERT_GE(handle, 0);
    dos::FileTime time{740000000, 123456789};
    ASSERT_EQ(dos_set_file_time(handle, time), 0);
    // Written after the time was set: DOS still puts the time on at close.
    ASSERT_EQ(dos_write(handle, "abc", 3), 3);
    ASSERT_EQ(dos_close(handle), 0);
    struct stat st;
    ASSERT_EQ(::stat((c_ + "/T.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 740000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);

    handle = dos_open("C:\\T.DAT", dos::OPEN_READ);
    ASSERT_GE(handle, 0);
    dos::FileTime read{};
    ASSERT_EQ(dos_get_file_time(handle, &read), 0);
    EXPECT_EQ(read.seconds, 740000000);
    EXPECT_EQ(read.nanoseconds, 123456789);
    EXPECT_LT(dos_set_file_time(handle, dos::FileTime{1, 1000000000}), 0);
    dos_close(handle);
}

TEST_F(DrivesSpaceTime, ReadWriteSeekAndHandles) {
    int handle = dos_create("C:\\F.DAT");
    ASSERT_GE(handle, 0);
    ASSERT_EQ(dos_write(handle, "0123456789", 10), 10);
    EXPECT_EQ(dos_seek(handle, -4, dos::SEEK_FROM_CURRENT), 6);
    char buffer[16] = {};
    EXPECT_EQ(dos_read(handle, buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(dos_read(handle, buffer, sizeof buffer), 0);
    EXPECT_EQ(dos_seek(handle, 2, dos::SEEK_FROM_START), 2);
    EXPECT_EQ(dos_seek(handle, -1, dos::SEEK_FROM_END), 9);
    EXPECT_LT(dos_seek(handle, -20, dos::SEEK_FROM_CURRENT), 0);
    EXPECT_EQ(dos_commit(handle), 0);
    EXPECT_EQ(dos_close(handle), 0);
    EXPECT_LT(dos_close(handle), 0);
    EXPECT_LT(dos_read(handle, buffer, 1), 0);
    EXPECT_LT(dos_write(99, "x", 1), 0);

    // Reading a file opened for writing only fails, and the other way round.
    handle = dos_open("C:\\F.DAT", dos::OPEN_WRITE);
    ASSERT_GE(handle, 0);
    EXPECT_LT(dos_read(handle, buffer, 1), 0);
    dos_close(handle);
    handle = dos_open("C:\\F.DAT", dos::OPEN_READ);
    ASSERT_GE(handle, 0);
    EXPECT_LT(dos_write(handle, "x", 1), 0);
    dos_close(handle);
    EXPECT_EQ(read_file(c_ + "/F.DAT"), "0123456789");
    // Create truncates.
    handle = dos_create("c:\\f.dat");
    ASSERT_GE(handle, 0);
    dos_close(handle);
    EXPECT_EQ(read_file(c_ + "/F.DAT"), "");
}

// A read that ends at the size the file had when its time was taken has
// met the end; what the file holds beyond it (grown meanwhile, or reached
// again by a seek) is read all the same.
TEST_F(DrivesSpaceTime, ReadsAfterTheEndFollowTheFileAsItIsNow) {
    const std::string host = c_ + "/G.DAT";
    auto append = [&](const char* bytes) {
        ASSERT_EQ(write_file(host, read_file(host) + bytes), true);
    };
    auto read_text = [](int handle) {
        char buffer[64];
        long got = dos_read(handle, buffer, sizeof buffer);
        return got < 0 ? std::string("<error>") : std::string(buffer, static_cast<size_t>(got));
    };
    dos::FileTime time{};

    // Grown after the time was taken, before the read: read whole.
    ASSERT_TRUE(write_file(host, "0123456789"));
    int handle = dos_open("C:\\G.DAT", dos::OPEN_READ);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(dos_get_file_time(handle, &time), 0);
    append("AB");
    EXPECT_EQ(read_text(handle), "0123456789AB");
    EXPECT_EQ(read_text(handle), "");
    append("CD");
    EXPECT_EQ(read_text(handle), "CD");
    dos_close(handle);

    // Read to the end, then grown: a seek reaches the new bytes.
    ASSERT_TRUE(write_file(host, "0123456789"));
    handle = dos_open("C:\\G.DAT", dos::OPEN_READ);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(dos_get_file_time(handle, &time), 0);
    EXPECT_EQ(read_text(handle), "0123456789");
    append("AB");
    EXPECT_EQ(dos_seek(handle, 10, dos::SEEK_FROM_START), 10);
    EXPECT_EQ(read_text(handle), "AB");
    EXPECT_EQ(dos_seek(handle, 0, dos::SEEK_FROM_START), 0);
    EXPECT_EQ(read_text(handle), "0123456789AB");
    dos_close(handle);

    // Read to the end and written on: the written bytes are read back.
    ASSERT_TRUE(write_file(host, "0123456789"));
    handle = dos_open("C:\\G.DAT", dos::OPEN_READ_WRITE);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(dos_get_file_time(handle, &time), 0);
    EXPECT_EQ(read_text(handle), "0123456789");
    EXPECT_EQ(dos_write(handle, "XY", 2), 2);
    EXPECT_EQ(dos_seek(handle, 0, dos::SEEK_FROM_START), 0);
    EXPECT_EQ(read_text(handle), "0123456789XY");
    EXPECT_EQ(read_text(handle), "");
    dos_close(handle);
}

TEST_F(DrivesSpaceTime, OpenHandlesRunOutAndComeBack) {
    write_file(c_ + "/F.DAT", "x");
    int handles[200];
    int opened = 0;
    for (int& h : handles) {
        h = dos_open("C:\\F.DAT", dos::OPEN_READ);
        if (h < 0) {
            EXPECT_EQ(h, dos::ERR_TOO_MANY_OPEN_FILES);
            break;
        }
        ++opened;
    }
    EXPECT_GE(opened, 20);
    EXPECT_LT(opened, 200);
    for (int i = 0; i < opened; ++i) EXPECT_EQ(dos_close(handles[i]), 0);
    int h = dos_open("C:\\F.DAT", dos::OPEN_READ);
    EXPECT_GE(h, 0);
    dos_close(h);
}

TEST_F(DrivesSpaceTime, VerifyFlagIsRecordedAndRenameStillWorks) {
    EXPECT_FALSE(test_platform_.drives()->verify());
    dos_set_verify(true);
    EXPECT_TRUE(test_platform_.drives()->verify());
    write_file(c_ + "/A.DAT", "a");
    ASSERT_EQ(dos_rename("C:\\A.DAT", "C:\\B.DAT"), 0);
    EXPECT_EQ(read_file(c_ + "/B.DAT"), "a");
}

}  // namespace
