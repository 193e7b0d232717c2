// DOS's devices in every directory, and which host file a path is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clib/dos_calls.h"
#include "tests/support/test_platform.h"

namespace {

// The names in a host folder, sorted.
std::vector<std::string> list_host_dir(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class DrivesDevices : public ::testing::Test {
  protected:
    void SetUp() override {
        c_ = platform_.map_drive('C');
        ASSERT_NE(platform_.drives(), nullptr) << platform_.problem();
        ASSERT_TRUE(make_host_dir(c_ + "/SUB"));
        ASSERT_TRUE(write_file(c_ + "/A.TXT", "aaa"));
        platform_.drives()->drop_caches();
    }
    // Writes the bytes through a handle of the path made with create.
    long write_to(const char* path, const std::string& bytes) {
        int handle = dos_create(path);
        if (handle < 0) return handle;
        long written = dos_write(handle, bytes.data(), bytes.size());
        dos_close(handle);
        return written;
    }
    std::string read_all(const char* path) {
        int handle = dos_open(path, dos::OPEN_READ);
        if (handle < 0) return "<" + std::to_string(handle) + ">";
        std::string got;
        char chunk[64];
        for (long n; (n = dos_read(handle, chunk, sizeof chunk)) > 0;)
            got.append(chunk, static_cast<size_t>(n));
        dos_close(handle);
        return got;
    }
    // What the host folder of C: holds, by name.
    std::vector<std::string> host_names() { return list_host_dir(c_); }
    TestPlatform platform_;
    std::string c_;
};

TEST_F(DrivesDevices, NulAndThePortsSwallowWritesAndReadEmptyInEveryDirectory) {
    for (const char* path : {"NUL", "nul.txt", "C:\\SUB\\NUL", "SUB\\NUL.DAT", "PRN", "AUX", "COM1",
                             "COM4.X", "LPT1.TXT", "LPT3", "CLOCK$"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(write_to(path, "lost"), 4);
        EXPECT_EQ(read_all(path), "");
    }
    EXPECT_EQ(platform_.console.output(), "");
    EXPECT_EQ(host_names(), (std::vector<std::string>{"A.TXT", "SUB"}));
    EXPECT_TRUE(list_host_dir(c_ + "/SUB").empty());
    // A directory that is not there holds no device either.
    EXPECT_EQ(dos_create("C:\\NONE\\NUL"), dos::ERR_PATH_NOT_FOUND);
    // COM5 and LPT4 are no devices: files of those names are made.
    EXPECT_EQ(write_to("COM5", "x"), 1);
    EXPECT_TRUE(host_exists(c_ + "/COM5"));
}

TEST_F(DrivesDevices, ConWritesToTheConsoleAndReadsLinesFromTheKeyboard) {
    EXPECT_EQ(write_to("CON", "shown\r\n"), 7);
    EXPECT_EQ(write_to("SUB\\CON.TXT", "too"), 3);
    EXPECT_EQ(platform_.console.output(), "shown\r\ntoo");
    platform_.console.clear_output();
    // Backspace takes a character back; Ctrl+Z ends the input.
    platform_.console.push_keys(std::string("ab\bc\rsecond\r") + "\x1A" + "after");
    EXPECT_EQ(read_all("CON"), "ac\r\nsecond\r\n");
    EXPECT_EQ(platform_.console.output(), "ab\b \bc\r\nsecond\r\n^Z\r\n");
    // The end of the input ends it too.
    EXPECT_EQ(read_all("CON"), "after");
}

TEST_F(DrivesDevices, NoEntryIsEverMadeOrRenamedIntoADevicesName) {
    EXPECT_EQ(dos_mkdir("CON"), dos::ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_mkdir("SUB\\LPT2.DIR"), dos::ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_rename("A.TXT", "PRN.TXT"), dos::ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_rename("A.TXT", "SUB\\NUL"), dos::ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_remove("NUL"), dos::ERR_ACCESS_DENIED);
    EXPECT_EQ(host_names(), (std::vector<std::string>{"A.TXT", "SUB"}));
    EXPECT_TRUE(list_host_dir(c_ + "/SUB").empty());
}

TEST_F(DrivesDevices, AHostEntryOfADevicesNameIsNotShownAndItsNameReachesTheDevice) {
    ASSERT_TRUE(write_file(c_ + "/con.txt", "host file"));
    ASSERT_TRUE(write_file(c_ + "/Nul", "host file"));
    ASSERT_TRUE(make_host_dir(c_ + "/aux"));
    ASSERT_TRUE(write_file(c_ + "/aux/IN.TXT", "inside"));
    platform_.drives()->drop_caches();
    std::vector<std::string> found;
    dos::FindBlock block;
    for (int r = dos_find_first("C:\\*.*", dos::ATTR_ALL, &block); r == 0;
         r = dos_find_next(&block))
        found.push_back(block.name);
    EXPECT_EQ(found, (std::vector<std::string>{"A.TXT", "SUB"}));
    EXPECT_EQ(write_to("CON.TXT", "to the screen"), 13);
    EXPECT_EQ(platform_.console.output(), "to the screen");
    EXPECT_EQ(read_all("NUL"), "");
    EXPECT_EQ(read_file(c_ + "/con.txt"), "host file");
    EXPECT_EQ(read_file(c_ + "/Nul"), "host file");
    EXPECT_EQ(read_all("AUX\\IN.TXT"), "<" + std::to_string(dos::ERR_PATH_NOT_FOUND) + ">");
    EXPECT_EQ(dos_chdir("AUX"), dos::ERR_PATH_NOT_FOUND);
}

TEST_F(DrivesDevices, ASearchForADeviceFindsItWhereTheDirectoryExists) {
    dos::FindBlock block;
    ASSERT_EQ(dos_find_first("CON", 0, &block), 0);
    EXPECT_STREQ(block.name, "CON");
    EXPECT_EQ(dos_find_next(&block), dos::ERR_NO_MORE_FILES);
    ASSERT_EQ(dos_find_first("SUB\\NUL.TXT", 0, &block), 0);
    EXPECT_STREQ(block.name, "NUL");
    EXPECT_EQ(dos_find_first("C:\\NONE\\NUL", 0, &block), dos::ERR_PATH_NOT_FOUND);
    EXPECT_LT(dos_find_first("A.TXT\\NUL", 0, &block), 0);
    // Wildcards find no device.
    EXPECT_EQ(dos_find_first("SUB\\N*", 0, &block), dos::ERR_FILE_NOT_FOUND);
}

TEST_F(DrivesDevices, SameFileIsTheHostFileHoweverItIsNamed) {
    ASSERT_TRUE(write_file(c_ + "/SUB/S.TXT", "s"));
    ASSERT_EQ(::symlink("SUB", (c_ + "/LNK").c_str()), 0);
    platform_.map_drive_to('E', c_);
    platform_.drives()->drop_caches();
    EXPECT_EQ(dos_same_file("C:\\A.TXT", "E:\\a.txt"), 1);
    EXPECT_EQ(dos_same_file("SUB\\S.TXT", "LNK\\S.TXT"), 1);
    EXPECT_EQ(dos_same_file("E:\\LNK\\S.TXT", "C:\\SUB\\S.TXT"), 1);
    EXPECT_EQ(dos_same_file("A.TXT", "SUB\\S.TXT"), 0);
    EXPECT_EQ(dos_same_file("NUL", "SUB\\NUL.TXT"), 1);
    EXPECT_EQ(dos_same_file("NUL", "A.TXT"), 0);
    EXPECT_EQ(dos_same_file("A.TXT", "NONE.TXT"), dos::ERR_FILE_NOT_FOUND);
}

}  // namespace
