// The distribution disk list, the panel question and the presence test.
#include "installer/services/disk_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/installer/services/drive_fixture.h"

namespace {

using services_test::DriveTest;

// Checks the disk list by writing a DISKLIST file into the host directory behind drive A:, letting
// the loader fill the global table and count, and comparing both with what the file held. The
// table counts from 1, and the panel tests fill it by hand instead of loading it. Host files
// change without the drive layer being told, so cached listings must be dropped before the code
// under test looks at the drive. The last two tests cover the lookups built on such names: whether
// a file can be opened, and which kind of disk a key file marks.
class DiskListTest : public DriveTest {
  protected:
    // Reads slots 1 to disk_count, so slot 0 stays out of the comparison and a count of 0 gives an
    // empty vector.
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (int i = 1; i <= disk_count; ++i) out.emplace_back(disk_list[i]);
        return out;
    }
    // One test calls this for several lists in turn; without the drop the layer could still answer
    // from the listing of the previous one.
    void disk_list_file(const std::string& content) {
        put_host_file(dist() + "/DISKLIST", content);
        forget_listings();
    }
};

struct LoadCase {
    const char* what;
    std::string content;
    std::vector<std::string> entries;
};

TEST_F(DiskListTest, LoadTable) {
    std::string eleven;
    std::vector<std::string> eleven_entries;
    // Eleven lines still load, while the twelve lines of the rejection test end the program, so
    // this row sits right at the limit.
    for (int i = 1; i <= 11; ++i) {
        eleven += "DISK" + std::to_string(i) + ".KEY\r\n";
        eleven_entries.push_back("DISK" + std::to_string(i) + ".KEY");
    }
    // A blank line takes a slot of its own: with ALL.PAR, an empty line and C2IR.VEC, the last
    // name stays at index 3, so the disk numbers after a gap do not shift.
    const LoadCase cases[] = {
        {"one line", "DESIGN.PAR\r\n", {"DESIGN.PAR"}},
        {"CR LF lines",
         "ALL.PAR\r\nGRAIN1.BIT\r\nC2IR.VEC\r\n",
         {"ALL.PAR", "GRAIN1.BIT", "C2IR.VEC"}},
        {"LF lines", "QVALL.PAR\nDISK2.KEY\n", {"QVALL.PAR", "DISK2.KEY"}},
        {"last line without line end", "ALL.PAR\r\nPANEL.EXE", {"ALL.PAR", "PANEL.EXE"}},
        {"empty line gives a blank entry",
         "ALL.PAR\r\n\r\nC2IR.VEC\r\n",
         {"ALL.PAR", "", "C2IR.VEC"}},
        {"lower case kept", "design.par\r\ngrain1.bit\r\n", {"design.par", "grain1.bit"}},
        {"eleven lines", eleven, eleven_entries},
        {"fourteen characters", "ABCDEFGHIJ.KLM\r\n", {"ABCDEFGHIJ.KLM"}},
        {"text ends at Ctrl-Z", "ALL.PAR\r\n\x1aMORE\r\n", {"ALL.PAR"}},
        {"empty file", "", {}},
    };
    for (const LoadCase& c : cases) {
        // Starts each row from zero, so that the count seen after the load belongs to this row and
        // not to the one before.
        disk_count = 0;
        disk_list_file(c.content);
        EXPECT_EQ(load_disk_list(), static_cast<int16_t>(c.entries.size())) << c.what;
        EXPECT_EQ(entries(), c.entries) << c.what;
        EXPECT_EQ(console.transcript(), "") << c.what;
    }
}

TEST_F(DiskListTest, MissingDiskListGivesZero) {
    // No DISKLIST on the drive is an ordinary return with zero, unlike a list that does not fit,
    // which ends the program.
    EXPECT_EQ(load_disk_list(), 0);
    EXPECT_EQ(disk_count, 0);
}

TEST_F(DiskListTest, ReadFromTheSourceDrive) {
    put_host_dir(host_root() + "/b");
    put_host_file(host_root() + "/b/DISKLIST", "QVALL.PAR\r\n");
    disk_list_file("ALL.PAR\r\n");
    // add_drive only notes the mapping; B: exists once map_drives has run, so the two calls must
    // stay in this order.
    add_drive('B', host_root() + "/b");
    map_drives(dist());
    std::strcpy(source_drive, "B:");
    EXPECT_EQ(load_disk_list(), 1);
    // Both drives hold a list of one line, so the count of 1 proves nothing about the drive; only
    // the name shows that B: was read.
    EXPECT_STREQ(disk_list[1], "QVALL.PAR");
}

TEST_F(DiskListTest, AListThatDoesNotFitTheTableIsRejected) {
    std::string twelve;
    for (int i = 1; i <= 12; ++i) twelve += "D" + std::to_string(i) + "\r\n";
    // Each row breaks a limit: one line more than the eleven that load, one character more than
    // the fourteen that load, an overlong line without an end, and twelve blank lines, which count
    // like any others.
    const std::string cases[] = {
        twelve,
        "ALL.PAR\r\nABCDEFGHIJK.LMN\r\n",       // 15 characters
        "ALL.PAR\r\n" + std::string(200, 'N'),  // far longer than a read
        std::string(11, '\n') + "\n",           // twelve empty lines
    };
    for (const std::string& content : cases) {
        disk_count = 0;
        console.clear_transcript();
        disk_list_file(content);
        EXPECT_EQ(exit_status_of([] { load_disk_list(); }), 3) << content;
        EXPECT_EQ(console.transcript(), "\n\n Error!  Installation Files are corrupted\n")
            << content;
    }
}

TEST_F(DiskListTest, PanelQuestion) {
    struct Case {
        const char* keys;
        bool blanked;
    };
    const Case cases[] = {{"N", true}, {"n", true}, {"Y", false}, {"y", false}, {"x1\r n", true}};
    for (const Case& c : cases) {
        disk_count = 3;
        // Put back for every case, because an N in the case before has blanked it.
        std::strcpy(disk_list[3], "PANEL.EXE");
        console.clear_transcript();
        console.push_keys(c.keys);
        ask_panel_optimization();
        EXPECT_STREQ(disk_list[3], c.blanked ? "" : "PANEL.EXE") << c.keys;
        // Blanking leaves the slot in place: the count stays 3, and the disk loop later passes
        // over the empty name.
        EXPECT_EQ(disk_count, 3);
        EXPECT_STREQ(disk_list[2], "");  // only the last entry is touched
        EXPECT_EQ(console.transcript(),
                  "<CLS>\n\n Do you have the PANEL OPTIMIZATION program?  (Y/N)<CLS>")
            << c.keys;
        // In the last case x, 1, Enter and space are read and ignored until n answers; none of
        // them may stay behind for a later question.
        EXPECT_EQ(console.keys_left(), 0u) << c.keys;
    }
}

TEST_F(DiskListTest, PanelQuestionBlanksTheLastEntryWhateverItsName) {
    disk_count = 2;
    std::strcpy(disk_list[1], "ALL.PAR");
    std::strcpy(disk_list[2], "C2IR.VEC");
    console.push_keys("N");
    ask_panel_optimization();
    EXPECT_STREQ(disk_list[1], "ALL.PAR");
    EXPECT_STREQ(disk_list[2], "");
}

TEST_F(DiskListTest, FileExists) {
    put_host_file(dist() + "/GRAIN1.BIT", "");
    put_host_file(hard() + "/DESIGN/LTD1.OVL", "x");
    put_host_dir(hard() + "/DESIGN/LIBRARY");
    forget_listings();
    struct Case {
        const char* directory;
        const char* name;
        int expected;
    };
    // Rows without a drive letter rely on C: being the current drive.
    const Case cases[] = {
        {"A:", "GRAIN1.BIT", 1},
        {"A:", "grain1.bit", 1},  // DOS names know no case
        {"A:", "C2IR.VEC", 0},
        {"\\DESIGN", "LTD1.OVL", 1},
        {"\\DESIGN", "LTD2.OVL", 0},
        {"\\DESIGN", "LIBRARY", 0},  // a directory cannot be opened as a file
        {"\\NODIR", "LTD1.OVL", 0},
        // A name with its own drive gets no backslash: "\DESIGN" and
        // "C:LTD1.OVL" make no path.
        {"\\DESIGN", "C:LTD1.OVL", 0},
        {"", "C:\\DESIGN\\LTD1.OVL", 1},
        // A name from the root is a whole path too (the launch batch file).
        {"", "\\DESIGN\\LTD1.OVL", 1},
        {"", "\\DESIGN\\LTD2.OVL", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(file_exists(c.directory, c.name), c.expected) << c.directory << " " << c.name;
}

TEST_F(DiskListTest, DiskKindByKeyFile) {
    struct Case {
        const char* key_file;
        int16_t kind;
    };
    // The name must match whole and in the same case, unlike the file lookup above: lower case, or
    // one letter more as in GRAIN1.BITX, gives the plain kind.
    const Case cases[] = {
        {"GRAIN1.BIT", DISK_KIND_GRAPHICS},
        {"C2IR.VEC", DISK_KIND_OBJECTS},
        {"grain1.bit", DISK_KIND_PLAIN},
        {"c2ir.vec", DISK_KIND_PLAIN},
        {"PANEL.EXE", DISK_KIND_PLAIN},
        {"GRAIN1.BITX", DISK_KIND_PLAIN},
        {"", DISK_KIND_PLAIN},
    };
    for (const Case& c : cases) EXPECT_EQ(disk_kind_of(c.key_file), c.kind) << c.key_file;
}

}  // namespace
