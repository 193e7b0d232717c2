// Warnings about the drive settings: variables that look like a drive
// setting but are none, the lower-case letter, and directories the drive
// layer refuses (which leave their drive or disk absent).
#include "platform/linux/drive_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clib/diagnostics.h"
#include "platform/clib/dos_calls.h"
#include "tests/support/test_platform.h"

namespace {

std::vector<std::string> warnings_of(std::vector<std::string> entries) {
    std::vector<char*> environment;
    for (std::string& entry : entries) environment.push_back(entry.data());
    environment.push_back(nullptr);
    return dos::drive_variable_warnings(environment.data());
}

struct VariableCase {
    std::vector<std::string> environment;
    std::vector<std::string> warnings;
};

class DriveVariableWarnings : public ::testing::TestWithParam<VariableCase> {};

TEST_P(DriveVariableWarnings, NameTheVariableAndItsValue) {
    EXPECT_EQ(warnings_of(GetParam().environment), GetParam().warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriveVariableWarnings,
    ::testing::Values(
        // The proper names, and names that merely contain the words, say nothing.
        VariableCase{{"DOS_DRIVE_A=/a", "DOS_DRIVE_Z=/z", "XDOS_DRIVE_B=/x", "DOS_MOUSE=off"}, {}},
        VariableCase{{"DOS_DRIVEA=/set/disk1"},
                     {"DOS_DRIVEA: /set/disk1: no drive setting (DOS_DRIVE_ and one letter, as "
                      "DOS_DRIVE_A); ignored"}},
        VariableCase{{"DOS_DRIVE_AB=/x", "DOSDRIVE_C=/c", "DOS_DRIVE_1=/1"},
                     {"DOS_DRIVE_AB: /x: no drive setting (DOS_DRIVE_ and one letter, as "
                      "DOS_DRIVE_A); ignored",
                      "DOSDRIVE_C: /c: no drive setting (DOS_DRIVE_ and one letter, as "
                      "DOS_DRIVE_A); ignored",
                      "DOS_DRIVE_1: /1: no drive setting (DOS_DRIVE_ and one letter, as "
                      "DOS_DRIVE_A); ignored"}},
        // The lower-case letter works, but is not the usual name; with the
        // usual one set it is not read at all.
        VariableCase{{"DOS_DRIVE_a=/set"},
                     {"DOS_DRIVE_a: /set: taken for A:, but the usual name is DOS_DRIVE_A"}},
        VariableCase{{"DOS_DRIVE_A=/one", "DOS_DRIVE_a=/two"},
                     {"DOS_DRIVE_a: /two: ignored, DOS_DRIVE_A is set"}},
        // A name in other letters' case is not read by the layer.
        VariableCase{{"dos_drive_a=/set"},
                     {"dos_drive_a: /set: no drive setting; ignored (the name is DOS_DRIVE_A)"}}),
    [](const auto& test_info) { return "case" + std::to_string(test_info.index); });

TEST(DriveVariableWarningsNull, AnEmptyEnvironmentHasNone) {
    EXPECT_TRUE(dos::drive_variable_warnings(nullptr).empty());
}

// The drive layer's start: a directory that is missing or a file is
// refused with a warning naming the variable and the path; the drive is
// then absent as an unmapped one is (or, on a changer, the disk), and the
// platform answers why.
TEST(DriveSettingsRefused, MissingOrFileDirectoriesLeaveTheirDriveOrDiskAbsent) {
    TestPlatform platform;
    std::string root = platform.root;
    std::string c = platform.map_drive('C');
    ASSERT_TRUE(make_host_dir(root + "/set/disk1"));
    ASSERT_TRUE(write_file(root + "/file", "x"));
    platform.host.set_env("DOS_DRIVE_A", root + "/set/disk1:" + root + "/set/disk2");
    platform.host.set_env("DOS_DRIVE_B", root + "/missing");
    platform.host.set_env("DOS_DRIVE_D", root + "/file");
    std::vector<std::string> warnings;
    dos::HostDrivesOptions options;
    options.warnings = &warnings;
    std::string problem;
    host::FakeHost* env = &platform.host;
    auto drives = dos::HostDrives::create([env](const char* name) { return env->get_env(name); },
                                          c.c_str(), &problem, options);
    ASSERT_NE(drives, nullptr) << problem;
    EXPECT_EQ(
        warnings,
        (std::vector<std::string>{
            "DOS_DRIVE_A: " + root +
                "/set/disk2: No such file or directory; left out of the disks of A:",
            "DOS_DRIVE_B: " + root +
                "/missing: No such file or directory; B: is "
                "not mapped",
            "DOS_DRIVE_D: " + root + "/file: not a directory or disk image; D: is not mapped"}));
    EXPECT_TRUE(drives->drive_exists(0));
    EXPECT_FALSE(drives->drive_exists(1));
    EXPECT_FALSE(drives->drive_exists(3));
    EXPECT_EQ(drives->open("B:X", dos::OPEN_READ), dos::ERR_INVALID_DRIVE);

    char text[512];
    EXPECT_EQ(drives->drive_disks(0, text, sizeof text), 0);
    EXPECT_EQ(std::string(text), root + "/set/disk1");
    EXPECT_EQ(drives->drive_refusal(1, text, sizeof text), 0);
    EXPECT_EQ(std::string(text), warnings[1]);
    EXPECT_EQ(drives->drive_refusal(4, text, sizeof text), 0);  // E: was never set
    EXPECT_EQ(std::string(text), "");
    EXPECT_LT(drives->drive_refusal(0, text, sizeof text), 0);  // A: is mapped
}

// The reason of a failed call is the host's when a host call failed in it,
// else the DOS error's words; a later success leaves it.
TEST(DriveLastFailure, KeepsTheHostReasonOfTheLastFailedCall) {
    TestPlatform platform;
    std::string c = platform.map_drive('C');
    ASSERT_TRUE(make_host_dir(c + "/LOCKED"));
    ASSERT_TRUE(write_file(c + "/PLAIN", "x"));
    EXPECT_EQ(dos_open("C:\\NOTHERE", dos::OPEN_READ), dos::ERR_FILE_NOT_FOUND);
    EXPECT_STREQ(dos_last_error_text(), "file not found");
    int handle = dos_create("C:\\PLAIN\\X");
    EXPECT_LT(handle, 0);
    EXPECT_STREQ(dos_error_text(dos::ERR_DISK_FULL), "disk full");
    ASSERT_GE(dos_create("C:\\NEW"), 0);
    if (::geteuid() != 0) {
        ::chmod((c + "/LOCKED").c_str(), 0500);
        int result = dos_create("C:\\LOCKED\\X");
        EXPECT_EQ(result, dos::ERR_ACCESS_DENIED);
        EXPECT_STREQ(dos_last_error_text(), "Permission denied");
        EXPECT_STREQ(dos_error_text(result), "Permission denied");
        ASSERT_GE(dos_open("C:\\PLAIN", dos::OPEN_READ), 0);  // a success leaves the reason
        EXPECT_STREQ(dos_last_error_text(), "Permission denied");
        ::chmod((c + "/LOCKED").c_str(), 0700);
    }
}

// One line on standard error in the host's form, empty parts left out.
TEST(DiagnosticLine, HasTheProgramAndTheGivenParts) {
    TestPlatform platform;
    diag_set_program("dravelin");
    diag_report("DBDIR", "C:\\NONE", "path not found");
    diag_report("DOS_DRIVE_A: /x: No such file or directory", nullptr, "");
    diag_set_program("");
    EXPECT_EQ(platform.console.error_output(),
              "dravelin: DBDIR: C:\\NONE: path not found\n"
              "dravelin: DOS_DRIVE_A: /x: No such file or directory\n");
}

}  // namespace
