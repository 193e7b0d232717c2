// The launch batch file in the root of the hard disk.
#include "installer/services/launch_batch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/installer/services/drive_fixture.h"
#include "tests/support/program_exit.h"
#include "tests/support/sanitizer_build.h"

namespace {

using dos::FaultyDos;
using services_test::DriveTest;

class LaunchBatchTest : public DriveTest {};

const char QUESTION[] =
    "\nA batch file with the name \\DESIGN.BAT exists already.\nDo you wish to overwrite it?\n"
    "\nNO  (0)       YES (1)";

TEST_F(LaunchBatchTest, FiveLinesWithCrLfEnds) {
    struct Case {
        const char* mouse_line;
        const char* target_dir;
        const char* batch_name;
        const char* bytes;
    };
    const Case cases[] = {
        {"MOUSE.COM /1", "\\DESIGN", "\\DESIGN.BAT",
         "CD \\\r\nMOUSE.COM /1\r\nCD \\DESIGN\r\nLT\r\nCD \\\r\n"},
        {"MSMOUSE.COM", "\\KITCHEN", "\\KITCHEN.BAT",
         "CD \\\r\nMSMOUSE.COM\r\nCD \\KITCHEN\r\nLT\r\nCD \\\r\n"},
        {"", "\\QV2", "\\QV2.BAT", "CD \\\r\n\r\nCD \\QV2\r\nLT\r\nCD \\\r\n"},
    };
    for (const Case& c : cases) {
        write_launch_batch(c.batch_name, c.mouse_line, c.target_dir);
        const std::string name = std::string(c.batch_name + 1);
        EXPECT_EQ(read_file(hard() + "/" + name), c.bytes) << name;
        EXPECT_TRUE(std::filesystem::is_directory(hard() + "/" + std::string(c.target_dir + 1)));
    }
    EXPECT_EQ(console.transcript(), "");
}

TEST_F(LaunchBatchTest, AnExistingTargetDirectoryIsNoError) {
    put_host_dir(hard() + "/DESIGN");
    put_host_file(hard() + "/DESIGN/LT.EXE", "kept");
    forget_listings();
    write_launch_batch("\\DESIGN.BAT", "MOUSE.COM /2", "\\DESIGN");
    EXPECT_EQ(read_file(hard() + "/DESIGN.BAT"),
              "CD \\\r\nMOUSE.COM /2\r\nCD \\DESIGN\r\nLT\r\nCD \\\r\n");
    EXPECT_EQ(read_file(hard() + "/DESIGN/LT.EXE"), "kept");
}

TEST_F(LaunchBatchTest, AnExistingBatchFileIsReplacedOnlyOnYes) {
    struct Case {
        const char* keys;
        bool replaced;
    };
    for (const Case& c : {Case{"1", true}, Case{"x\r0", false}}) {
        put_host_file(hard() + "/DESIGN.BAT",
                      "@ECHO the user's own batch file, longer than the new one\r\n");
        forget_listings();
        console.clear_transcript();
        console.push_keys(c.keys);
        write_launch_batch("\\DESIGN.BAT", "MOUSE.COM /1", "\\DESIGN");
        EXPECT_EQ(console.transcript(), QUESTION) << c.keys;
        EXPECT_EQ(read_file(hard() + "/DESIGN.BAT"),
                  c.replaced ? "CD \\\r\nMOUSE.COM /1\r\nCD \\DESIGN\r\nLT\r\nCD \\\r\n"
                             : "@ECHO the user's own batch file, longer than the new one\r\n")
            << c.keys;
        EXPECT_EQ(console.keys_left(), 0u);
    }
}

TEST_F(LaunchBatchTest, ABatchFileThatCannotBeCreatedEndsWithStatus14) {
    // A directory holds the name, so no file of that name can be made.
    put_host_dir(hard() + "/DESIGN.BAT");
    forget_listings();
    EXPECT_EQ(
        exit_status_of([] { write_launch_batch("\\DESIGN.BAT", "MOUSE.COM /1", "\\DESIGN"); }), 14);
    EXPECT_EQ(console.transcript(), "\nUnable to create \\DESIGN.BAT\n");
}

TEST_F(LaunchBatchTest, ABatchFileThatCannotBeWrittenWholeIsRemoved) {
    const FaultyDos::Call calls[] = {FaultyDos::WRITE, FaultyDos::CLOSE};
    for (FaultyDos::Call call : calls) {
        FaultyDos& layer = faults();
        layer.clear();
        layer.fail(call, 1, dos::ERR_DISK_FULL);
        console.clear_transcript();
        EXPECT_EQ(
            exit_status_of([] { write_launch_batch("\\DESIGN.BAT", "MOUSE.COM /1", "\\DESIGN"); }),
            14)
            << call;
        EXPECT_EQ(console.transcript(), "\nUnable to create \\DESIGN.BAT\n") << call;
        EXPECT_FALSE(host_exists(hard() + "/DESIGN.BAT")) << call;
    }
}

// Replacing an old batch file: the user answers yes, then the step named
// fails. The old file stays whole and no temporary file is left.
const char OLD_BATCH[] = "@ECHO the user's own batch file\r\nCD \\OLD\r\n";
const char NEW_BATCH[] = "CD \\\r\nMOUSE.COM /1\r\nCD \\DESIGN\r\nLT\r\nCD \\\r\n";
const char UNABLE[] = "\nUnable to create \\DESIGN.BAT\n";
const char CLOSE_MESSAGE[] = "\n\aError closing temporary file (DISK MAYBE FULL)\n\n";

class BatchReplaceTest : public LaunchBatchTest {
  protected:
    void SetUp() override {
        LaunchBatchTest::SetUp();
        std::filesystem::create_directories(hard() + "/DESIGN");
        put_host_file(batch(), OLD_BATCH);
        forget_listings();
        drives().set_verify(true);
    }
    std::string batch() const { return hard() + "/DESIGN.BAT"; }
    std::string temp() const { return hard() + "/TEMP.$$$"; }
    // The status of one replacement, "1" typed at the question.
    int replace() {
        console.clear_transcript();
        console.push_keys("1");
        return exit_status_of(
            [] { write_launch_batch("\\DESIGN.BAT", "MOUSE.COM /1", "\\DESIGN"); });
    }
    bool ends_with(const std::string& text, const std::string& end) {
        return text.size() >= end.size() &&
               text.compare(text.size() - end.size(), end.size(), end) == 0;
    }
};

TEST_F(BatchReplaceTest, TheNewFileTakesTheNameOnlyWhenWrittenWhole) {
    struct Case {
        const char* what;
        FaultyDos::Call call;
        int nth;
        long result;
    };
    const Case cases[] = {
        {"temporary file not created", FaultyDos::CREATE, 1, dos::ERR_ACCESS_DENIED},
        {"disk full at the write", FaultyDos::WRITE, 1, dos::ERR_DISK_FULL},
        {"short write", FaultyDos::WRITE, 1, 7},
        {"write of nothing", FaultyDos::WRITE, 1, 0},
        {"flush", FaultyDos::COMMIT, 1, dos::ERR_WRITE_FAULT},
        // The first close is the existence test's, of the old file.
        {"close", FaultyDos::CLOSE, 2, dos::ERR_DISK_FULL},
        {"rename", FaultyDos::RENAME, 1, dos::ERR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        put_host_file(batch(), OLD_BATCH);
        forget_listings();
        FaultyDos& layer = faults();
        layer.clear();
        layer.fail(c.call, c.nth, c.result);
        EXPECT_EQ(replace(), 14) << c.what;
        EXPECT_TRUE(ends_with(console.transcript(), std::string(QUESTION) + UNABLE)) << c.what;
        EXPECT_EQ(read_file(batch()), OLD_BATCH) << c.what;
        EXPECT_FALSE(host_exists(temp())) << c.what;
    }
    faults().clear();
    EXPECT_EQ(replace(), RETURNED);
    EXPECT_EQ(read_file(batch()), NEW_BATCH);
    EXPECT_FALSE(host_exists(temp()));
    // Flushed before the rename, then the root's entries after it.
    EXPECT_EQ(faults().calls(FaultyDos::COMMIT), 1);
    EXPECT_EQ(faults().calls(FaultyDos::COMMIT_DIR), 1);
}

TEST_F(BatchReplaceTest, AFailedFlushOfTheRootEndsWithStatus12WithTheNewFileInPlace) {
    FaultyDos& layer = faults();
    layer.fail(FaultyDos::COMMIT_DIR, 1, dos::ERR_WRITE_FAULT);
    EXPECT_EQ(replace(), 12);
    EXPECT_TRUE(ends_with(console.transcript(), std::string(QUESTION) + CLOSE_MESSAGE));
    EXPECT_EQ(read_file(batch()), NEW_BATCH);
    EXPECT_FALSE(host_exists(temp()));
}

TEST_F(BatchReplaceTest, ANewTargetDirectoryIsFlushedIntoTheRoot) {
    std::filesystem::remove(hard() + "/DESIGN");
    forget_listings();
    FaultyDos& layer = faults();
    layer.fail(FaultyDos::COMMIT_DIR, 1, dos::ERR_WRITE_FAULT);
    console.clear_transcript();
    EXPECT_EQ(
        exit_status_of([] { write_launch_batch("\\DESIGN.BAT", "MOUSE.COM /1", "\\DESIGN"); }), 12);
    EXPECT_EQ(console.transcript(), CLOSE_MESSAGE);  // before the question
    EXPECT_TRUE(std::filesystem::is_directory(hard() + "/DESIGN"));
    EXPECT_EQ(read_file(batch()), OLD_BATCH);
}

TEST_F(BatchReplaceTest, AFileSizeLimitKeepsTheOldFile) {
    if (SANITIZER_BUILD) GTEST_SKIP() << SKIPPED_UNDER_SANITIZERS;
    int status = exit_status_in_child([&] {
        // As the programs set themselves up: the limit is a write error.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{20, 20};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 96;
        int replaced = replace();
        if (read_file(batch()) != OLD_BATCH) return 91;
        if (host_exists(temp())) return 92;
        return replaced;
    });
    EXPECT_EQ(status, 14);
}

TEST_F(BatchReplaceTest, AFullDiskKeepsTheOldFile) {
    const std::string root = hard();
    int status = exit_status_in_child([&] {
        // A private small file system over the root of C:, gone with the
        // child, filled up to its last page.
        if (unshare(CLONE_NEWNS) != 0) return 95;
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 95;
        if (mount("tmpfs", root.c_str(), "tmpfs", 0, "size=64k") != 0) return 95;
        std::filesystem::create_directories(root + "/DESIGN");
        put_host_file(batch(), OLD_BATCH);
        int fill = open((root + "/FILL").c_str(), O_WRONLY | O_CREAT, 0644);
        const std::string block(4096, 'f');
        while (write(fill, block.data(), block.size()) > 0) {
        }
        while (write(fill, block.data(), 1) > 0) {
        }
        close(fill);
        forget_listings();
        int replaced = replace();
        if (read_file(batch()) != OLD_BATCH) return 91;
        if (host_exists(temp())) return 92;
        return replaced;
    });
    if (status == 95) GTEST_SKIP() << "no private small file system on this machine";
    EXPECT_EQ(status, 14);
}

}  // namespace
