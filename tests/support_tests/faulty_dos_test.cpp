// The failing-call decorator the copy tests use: it fails exactly the
// chosen call and passes everything else through.
#include "tests/support/faulty_dos.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/clib/dos_calls.h"
#include "tests/support/gtest/platform_test.h"

namespace {

using dos::FaultyDos;

class DrivesFaulty : public DriveCTest {
  protected:
    void SetUp() override {
        DriveCTest::SetUp();
        if (HasFatalFailure()) return;
        test_platform_.platform.dos = &faulty_;
    }
    void TearDown() override { test_platform_.platform.dos = test_platform_.drives(); }

    FaultyDos faulty_{nullptr};
};

TEST_F(DrivesFaulty, FailsOnlyTheNthCallOfItsKind) {
    faulty_ = FaultyDos(test_platform_.drives());
    faulty_.fail(FaultyDos::CREATE, 2, dos::ERR_ACCESS_DENIED);
    int first = dos_create("C:\\A.DAT");
    EXPECT_GE(first, 0);
    EXPECT_EQ(dos_create("C:\\B.DAT"), dos::ERR_ACCESS_DENIED);
    EXPECT_FALSE(host_exists(c_ + "/B.DAT"));
    int third = dos_create("C:\\C.DAT");
    EXPECT_GE(third, 0);
    EXPECT_EQ(faulty_.calls(FaultyDos::CREATE), 3);
    dos_close(first);
    dos_close(third);
}

TEST_F(DrivesFaulty, ShortWritesAndRepeatedFailures) {
    faulty_ = FaultyDos(test_platform_.drives());
    faulty_.fail(FaultyDos::WRITE, 2, 4);
    int handle = dos_create("C:\\W.DAT");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(dos_write(handle, "first", 5), 5);
    EXPECT_EQ(dos_write(handle, "second", 6), 4);  // only 4 bytes land
    EXPECT_EQ(dos_write(handle, "third", 5), 5);
    faulty_.fail(FaultyDos::WRITE, 4, dos::ERR_DISK_FULL, true);
    EXPECT_EQ(dos_write(handle, "x", 1), dos::ERR_DISK_FULL);
    EXPECT_EQ(dos_write(handle, "y", 1), dos::ERR_DISK_FULL);
    // A failed close still closes the file: the handle is gone.
    faulty_.fail(FaultyDos::CLOSE, 1, dos::ERR_WRITE_FAULT);
    EXPECT_EQ(dos_close(handle), dos::ERR_WRITE_FAULT);
    faulty_.clear();
    EXPECT_LT(dos_close(handle), 0);
    EXPECT_EQ(read_file(c_ + "/W.DAT"), "firstsecothird");
}

TEST_F(DrivesFaulty, RenameCommitTimeAndReadFailures) {
    faulty_ = FaultyDos(test_platform_.drives());
    write_file(c_ + "/R.DAT", "0123456789");
    faulty_.fail(FaultyDos::RENAME, 1, dos::ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_rename("C:\\R.DAT", "C:\\S.DAT"), dos::ERR_ACCESS_DENIED);
    EXPECT_TRUE(host_exists(c_ + "/R.DAT"));
    EXPECT_EQ(dos_rename("C:\\R.DAT", "C:\\S.DAT"), 0);

    faulty_.fail(FaultyDos::OPEN, 1, dos::ERR_FILE_NOT_FOUND);
    EXPECT_EQ(dos_open("C:\\S.DAT", dos::OPEN_READ), dos::ERR_FILE_NOT_FOUND);
    int handle = dos_open("C:\\S.DAT", dos::OPEN_READ);
    ASSERT_GE(handle, 0);
    faulty_.fail(FaultyDos::READ, 1, 3);
    char buffer[16];
    EXPECT_EQ(dos_read(handle, buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "012");
    faulty_.fail(FaultyDos::READ, 2, dos::ERR_READ_FAULT);
    EXPECT_EQ(dos_read(handle, buffer, sizeof buffer), dos::ERR_READ_FAULT);
    faulty_.fail(FaultyDos::COMMIT, 1, dos::ERR_WRITE_FAULT);
    EXPECT_EQ(dos_commit(handle), dos::ERR_WRITE_FAULT);
    faulty_.fail(FaultyDos::SET_FILE_TIME, 1, dos::ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_set_file_time(handle, dos::FileTime{1, 0}), dos::ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_set_file_time(handle, dos::FileTime{1, 0}), 0);
    EXPECT_EQ(dos_close(handle), 0);
}

TEST_F(DrivesFaulty, DirectoryFlushFailures) {
    faulty_ = FaultyDos(test_platform_.drives());
    ASSERT_EQ(dos_mkdir("C:\\SUB"), 0);
    faulty_.fail(FaultyDos::COMMIT_DIR, 2, dos::ERR_WRITE_FAULT);
    EXPECT_EQ(dos_commit_dir("C:\\SUB"), 0);
    EXPECT_EQ(dos_commit_dir("C:\\SUB"), dos::ERR_WRITE_FAULT);
    EXPECT_EQ(dos_commit_dir("C:\\SUB"), 0);
    // Passed on, a missing directory fails as the layer fails it.
    EXPECT_EQ(dos_commit_dir("C:\\NONE"), dos::ERR_PATH_NOT_FOUND);
    EXPECT_EQ(faulty_.calls(FaultyDos::COMMIT_DIR), 4);
}

}  // namespace
