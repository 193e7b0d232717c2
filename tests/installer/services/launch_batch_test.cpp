// The launch batch file in the root of the hard disk.
#include "installer/services/launch_batch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/installer/services/drive_fixture.h"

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

}  // namespace
