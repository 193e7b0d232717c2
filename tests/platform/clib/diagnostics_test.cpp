// The platform's answers behind the diagnostics: the host path of a DOS
// path as far as the drives can tell, the disks of a drive, and the
// sub-folders of a host folder that hold a given file.
#include "platform/clib/diagnostics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/linux/host_folders.h"
#include "tests/support/test_platform.h"

namespace {

std::string host_of(const char* dos_path) {
    char host[DIAG_TEXT_SIZE];
    diag_host_path(dos_path, host, sizeof host);
    return host;
}

TEST(DiagHostPath, ResolvesAsFarAsTheDrivesCanAndKeepsTheRest) {
    TestPlatform platform;
    std::string c = platform.map_drive('C');
    ASSERT_TRUE(make_host_dir(c + "/Design"));
    ASSERT_TRUE(write_file(c + "/Design/Lt.exe", "x"));
    ASSERT_TRUE(write_file(c + "/PLAIN", "x"));
    // An existing entry in its host spelling; a new one under an existing folder.
    EXPECT_EQ(host_of("C:\\DESIGN\\LT.EXE"), c + "/Design/Lt.exe");
    EXPECT_EQ(host_of("C:\\DESIGN\\NEW.TXT"), c + "/Design/NEW.TXT");
    // Through a file or a missing folder: the deepest part that resolves,
    // then the rest with the host's separator.
    EXPECT_EQ(host_of("C:\\PLAIN\\TEMP.$$$"), c + "/PLAIN/TEMP.$$$");
    EXPECT_EQ(host_of("C:\\NO\\SUCH\\FILE"), c + "/NO/SUCH/FILE");
    EXPECT_EQ(host_of("DESIGN\\LT.EXE"), c + "/Design/Lt.exe");  // the current drive
    // A drive that is not mapped: the DOS path as given.
    EXPECT_EQ(host_of("Q:\\X"), "Q:\\X");
}

TEST(DriveDisks, InTheirOrderAsSet) {
    TestPlatform platform;
    platform.map_drive('C');
    std::vector<std::string> disks = platform.map_changer('A', 3);
    char text[DIAG_TEXT_SIZE];
    ASSERT_EQ(dos_drive_disks(0, text, sizeof text), 0);
    EXPECT_EQ(std::string(text), disks[0] + ":" + disks[1] + ":" + disks[2]);
    EXPECT_LT(dos_drive_disks(1, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

TEST(SubFoldersHolding, ThoseWithTheFileFirstInNaturalOrder) {
    TestPlatform platform;
    std::string set = platform.root + "/set";
    for (const char* disk : {"disk10", "disk2", "disk1", "mouse", ".hidden"})
        ASSERT_TRUE(make_host_dir(set + "/" + disk));
    ASSERT_TRUE(write_file(set + "/disk2/DiskList", "x"));
    ASSERT_TRUE(write_file(set + "/disk10/DISKLIST", "x"));
    ASSERT_TRUE(write_file(set + "/.hidden/DISKLIST", "x"));
    ASSERT_TRUE(write_file(set + "/DISKLIST.TXT", "a file, not a folder"));
    char text[DIAG_TEXT_SIZE];
    EXPECT_EQ(host_sub_folders_holding(set.c_str(), "DISKLIST", text, sizeof text), 2);
    EXPECT_EQ(std::string(text),
              set + "/disk2:" + set + "/disk10:" + set + "/disk1:" + set + "/mouse");
    EXPECT_EQ(host_sub_folders_holding((set + "/disk1").c_str(), "DISKLIST", text, sizeof text), 0);
    EXPECT_EQ(
        host_sub_folders_holding((platform.root + "/none").c_str(), "DISKLIST", text, sizeof text),
        0);
    EXPECT_STREQ(text, "");
}

TEST(NaturalOrder, NumbersCompareByValue) {
    EXPECT_TRUE(dos::natural_less("disk2", "disk10"));
    EXPECT_FALSE(dos::natural_less("disk10", "disk2"));
    EXPECT_TRUE(dos::natural_less("disk1", "mouse"));
    EXPECT_TRUE(dos::natural_less("disk", "disk1"));
    EXPECT_FALSE(dos::natural_less("disk01", "disk1"));
    EXPECT_FALSE(dos::natural_less("disk1", "disk1"));
}

TEST(DiagQuote, NamesOfAListStayApartAndAreCutWhereTheyDoNotFit) {
    struct Case {
        const char* text;
        int size;
        const char* quoted;
    };
    const Case cases[] = {
        {"plain.txt", 64, "\"plain.txt\""},
        {"say \"hi\", \\ bye", 64, "\"say \\\"hi\\\", \\\\ bye\""},
        {"", 64, "\"\""},
        {"abcdefghij", 10, "\"abcd...\""},
        {"\"\"\"", 9, "\"\\\"...\""},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.text);
        char quoted[64];
        std::memset(quoted, 'x', sizeof quoted);
        diag_quote(one.text, quoted, one.size);
        EXPECT_STREQ(quoted, one.quoted);
        EXPECT_LT(std::strlen(quoted), static_cast<size_t>(one.size));
    }
}

}  // namespace
