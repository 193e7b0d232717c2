// The drive mapping text of --help: built from the environment as given.
#include "apps/drive_mapping_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text_of(std::vector<std::string> entries) {
    std::vector<char*> environment;
    for (std::string& entry : entries) environment.push_back(entry.data());
    environment.push_back(nullptr);
    return drive_mapping_text(environment.data());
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
    EXPECT_EQ(text_of(GetParam().environment), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriveMappingText,
    ::testing::Values(
        // Nothing set: the plain run's C:.
        Case{{"HOME=/root", "PATH=/bin"},
             "  none set (C: is the current directory, no other drive exists)\n"},
        // Letter order, whatever the order of the environment; other
        // variables with a similar name are not drives.
        Case{{"DOS_DRIVE_D=/srv/d", "DOS_DRIVE_CX=/no", "XDOS_DRIVE_B=/no", "DOS_DRIVE_C=/home/c"},
             "  C:  /home/c\n  D:  /srv/d\n"},
        // A changer: its disks in their order, empty parts left out.
        Case{{"DOS_DRIVE_A=/set/disk1::/set/disk2:/set/mouse:"},
             "  A:  changer with 3 disks\n"
             "      disk 1: /set/disk1\n"
             "      disk 2: /set/disk2\n"
             "      disk 3: /set/mouse\n"},
        // One disk with a trailing ':' is still a changer list of one.
        Case{{"DOS_DRIVE_B=/one:"}, "  B:  changer with 1 disk\n      disk 1: /one\n"},
        // An empty value maps nothing; the lower-case name stands in for a
        // missing or empty upper-case one, and the first entry of a name counts.
        Case{{"DOS_DRIVE_E=", "dos_drive_f=/lower", "DOS_DRIVE_Z=/first", "DOS_DRIVE_Z=/second"},
             "  E:  (no directory given: not mapped)\n  F:  /lower\n  Z:  /first\n"},
        Case{{"DOS_DRIVE_G=", "dos_drive_g=/lower-g"}, "  G:  /lower-g\n"},
        Case{{"DOS_DRIVE_H=/upper", "dos_drive_h=/lower-h"}, "  H:  /upper\n"}),
    [](const auto& test_info) { return "case" + std::to_string(test_info.index); });

TEST(DriveMappingTextNull, AnEmptyEnvironmentHasNoDrives) {
    EXPECT_EQ(drive_mapping_text(nullptr),
              "  none set (C: is the current directory, no other drive exists)\n");
}

}  // namespace
