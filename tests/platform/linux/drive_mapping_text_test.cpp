// The drive mapping text of --help: the environment read as the drive layer
// reads it, the directories as the layer takes them, and the ones it
// leaves out with the host's reason.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "platform/linux/drive_settings.h"
#include "tests/support/test_platform.h"

namespace {

// "@" in a case stands for the test's own temporary folder.
std::string placed(std::string text, const std::string& root) {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1))
        text.replace(at, 1, root);
    return text;
}

std::string text_of(std::vector<std::string> entries, const std::string& root) {
    std::vector<char*> environment;
    for (std::string& entry : entries) environment.push_back(entry.data());
    environment.push_back(nullptr);
    return dos::drive_mapping_text(dos::settings_of_environment(environment.data(), root));
}

// Makes every directory a value names (each part of it up to ':').
void make_directories(const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        std::string value = entry.substr(entry.find('=') + 1);
        size_t start = 0;
        while (start < value.size()) {
            size_t end = value.find(':', start);
            if (end == std::string::npos) end = value.size();
            if (end > start && value[start] == '/') make_host_dir(value.substr(start, end - start));
            start = end + 1;
        }
    }
}

struct Case {
    std::vector<std::string> environment;
    std::string text;
};

void PrintTo(const Case& c, std::ostream* out) {
    for (const std::string& entry : c.environment) *out << entry << " ";
}

class DriveMappingText : public ::testing::TestWithParam<Case> {};

TEST_P(DriveMappingText, ListsTheDrivesAsSet) {
    TestPlatform platform;
    std::vector<std::string> entries;
    for (const std::string& entry : GetParam().environment)
        entries.push_back(placed(entry, platform.root));
    make_directories(entries);
    EXPECT_EQ(text_of(entries, platform.root), placed(GetParam().text, platform.root));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriveMappingText,
    ::testing::Values(
        // Nothing set: the plain run's C:.
        Case{{"HOME=/root", "PATH=/bin"},
             "  none set (C: is the current directory, no other drive exists)\n"},
        // Letter order, whatever the order of the environment; other
        // variables with a similar name are not drives.
        Case{{"DOS_DRIVE_D=@/srv/d", "DOS_DRIVE_CX=@/no", "XDOS_DRIVE_B=@/no",
              "DOS_DRIVE_C=@/home/c"},
             "  C:  @/home/c\n  D:  @/srv/d\n"},
        // A changer: its disks in their order, empty parts left out.
        Case{{"DOS_DRIVE_A=@/set/disk1::@/set/disk2:@/set/mouse:"},
             "  A:  changer with 3 disks\n"
             "      disk 1: @/set/disk1\n"
             "      disk 2: @/set/disk2\n"
             "      disk 3: @/set/mouse\n"},
        // One disk with a trailing ':' is still a changer list of one.
        Case{{"DOS_DRIVE_B=@/one:"}, "  B:  changer with 1 disk\n      disk 1: @/one\n"},
        // An empty value maps nothing; the lower-case letter stands in for a
        // missing or empty upper-case one, and the first entry of a name counts.
        Case{{"DOS_DRIVE_E=", "DOS_DRIVE_f=@/lower", "DOS_DRIVE_Z=@/first", "DOS_DRIVE_Z=@/second"},
             "  E:  (no directory given: not mapped)\n  F:  @/lower\n  Z:  @/first\n"},
        Case{{"DOS_DRIVE_G=", "DOS_DRIVE_g=@/lower-g"}, "  G:  @/lower-g\n"},
        Case{{"DOS_DRIVE_H=@/upper", "DOS_DRIVE_h=@/lower-h"}, "  H:  @/upper\n"},
        // A relative value is taken from the current directory, and the
        // host path shown is the one the layer uses.
        Case{{"DOS_DRIVE_D=@/rel", "DOS_DRIVE_E=rel/../rel"}, "  D:  @/rel\n  E:  @/rel\n"}),
    [](const auto& test_info) { return "case" + std::to_string(test_info.index); });

TEST(DriveMappingTextNull, AnEmptyEnvironmentHasNoDrives) {
    EXPECT_EQ(dos::drive_mapping_text(dos::settings_of_environment(nullptr, "/")),
              "  none set (C: is the current directory, no other drive exists)\n");
}

// What the layer refuses is shown as refused, with the host's reason: a
// drive of nothing but refused directories is not mapped, a changer keeps
// the disks that are there.
TEST(DriveMappingTextRefused, MissingFoldersAndFilesAreLeftOutWithTheirReason) {
    TestPlatform platform;
    const std::string& root = platform.root;
    ASSERT_TRUE(make_host_dir(root + "/set/disk1"));
    ASSERT_TRUE(make_host_dir(root + "/set/disk3"));
    ASSERT_TRUE(write_file(root + "/file", "x"));
    std::string text =
        text_of({"DOS_DRIVE_A=" + root + "/set/disk1:" + root + "/set/disk2:" + root + "/set/disk3",
                 "DOS_DRIVE_B=" + root + "/missing", "DOS_DRIVE_D=" + root + "/file"},
                root);
    EXPECT_EQ(text,
              "  A:  changer with 2 disks\n"
              "      disk 1: " +
                  root +
                  "/set/disk1\n"
                  "      disk 2: " +
                  root +
                  "/set/disk3\n"
                  "      left out: " +
                  root +
                  "/set/disk2: No such file or directory\n"
                  "  B:  not mapped\n"
                  "      left out: " +
                  root +
                  "/missing: No such file or directory\n"
                  "  D:  not mapped\n"
                  "      left out: " +
                  root + "/file: not a directory or disk image\n");
}

}  // namespace
