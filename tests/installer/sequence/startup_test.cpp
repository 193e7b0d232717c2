// Start-up of the installer: every way it ends, the source drive, the
// edition and the product kind of the distribution, the panel question,
// the memory test and the free-space figure.
#include "installer/sequence/startup.h"

#include <cstring>
#include <filesystem>

#include "platform/api/platform.h"
#include "platform/clib/dos_calls.h"
#include "tests/installer/sequence/sequence_fixture.h"

namespace sequence_test {
namespace {

const std::string BANNER_START = "\n\nQuorvel installation program\n";

const std::string HARD_DISK_ADVICE =
    "\n\nQuorvel requires a HARD DISK!!"
    "\n\nTo install onto drive C: from drive A: type the following two commands:"
    "\nC:<Enter>"
    "\nA:INSTALL<Enter>\n";

const std::string MEMORY_ADVICE =
    "\n           ***  YOU NEED MORE FREE MEMORY!!  ***\n"
    "\n1. Make sure you have 640k DOS memory installed (run CHKDSK)."
    "\n2. Check CONFIG.SYS and AUTOEXEC.BAT."
    "\n3. Make sure you are not using a RAMDISK that uses DOS memory."
    "\n4. Make sure you are not using some sort of Menu"
    "\n   or Disk Manager program that stays in memory."
    "\n5. Make sure you are not running any memory resident"
    "\n   programs like SideKick."
    "\n6. Reduce the number of buffers if necessary"
    "\n   (BUFFERS = statement in CONFIG.SYS)\n"
    "\nWARNING: The detailer programs may crash if not enough memory is"
    "\navailable for the programs to load.\n";

std::string disk_one_advice(const std::string& drive) {
    return "\n\n\nDISK #1 is not in drive " + drive + "\nPlease place it in drive " + drive +
           " before typing " + drive + "INSTALL and pressing\nthe return key.\n";
}

const std::string CORRUPTED = "\n\n Error!  Installation Files are corrupted\n";
const std::string PANEL_QUESTION = "Do you have the PANEL OPTIMIZATION program?";

class StartupTest : public SequenceTest {
  protected:
    explicit StartupTest(size_t heap_bytes = INSTALLER_HEAP_NEED) : SequenceTest(heap_bytes) {}
    // A distribution disk 1 in host directory dir.
    void distribution(const std::string& dir, const std::string& key_file, const std::string& key,
                      std::vector<std::string> extra_lines = {"DISK2.KEY"}) {
        std::vector<std::string> lines = {key_file};
        lines.insert(lines.end(), extra_lines.begin(), extra_lines.end());
        write(dir, "DISKLIST", disk_list_text(lines));
        write(dir, key_file, key);
    }
    int start(const char* program_path = "A:\\INSTALL") {
        release_buffers();
        return run([&] { start_up(&state(), program_path); });
    }
    bool ends_with(const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() &&
               text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }
};

TEST_F(StartupTest, SilentStatusTwoWhenTheDiskListNamesNoEdition) {
    struct Case {
        const char* title;
        const char* first_line;  // nullptr: no DISKLIST at all
    };
    const Case cases[] = {
        {"no DISKLIST", nullptr},
        {"key file in lower case", "design.par"},
        {"unknown key file", "OTHER.PAR"},
        {"key file with a trailing blank", "ALL.PAR "},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.title);
        std::string a = drive('A');
        remove_host_tree(a);
        make_host_dir(a);
        if (one.first_line) write(a, "DISKLIST", disk_list_text({one.first_line, "X.KEY"}));
        clear_output();
        EXPECT_EQ(start(), 2);
        EXPECT_EQ(output(), "");
    }
}

TEST_F(StartupTest, EmptyDiskListEndsSilentlyWithTwo) {
    write(drive('A'), "DISKLIST", "");
    EXPECT_EQ(start(), 2);
    EXPECT_EQ(output(), "");
}

TEST_F(StartupTest, DiskListThatDoesNotFitTheTableIsCorruptedBeforeTheBanner) {
    std::vector<std::string> lines(12, "DISK.KEY");
    lines[0] = "DESIGN.PAR";
    write(drive('A'), "DISKLIST", disk_list_text(lines));
    write(drive('A'), "DESIGN.PAR", kind_file(24));
    EXPECT_EQ(start(), 3);
    EXPECT_EQ(output(), CORRUPTED);
}

TEST_F(StartupTest, FloppyAsCurrentDriveGivesTheHardDiskAdviceBeforeAnyMemoryIsTaken) {
    for (char current : {'A', 'B'}) {
        SCOPED_TRACE(current);
        distribution(drive('A'), "DESIGN.PAR", kind_file(24));
        drive('B');
        set_current_drive(current);
        set_memory(0);  // the memory test would fail if it ran
        clear_output();
        EXPECT_EQ(start(), 0);
        EXPECT_EQ(output().rfind(BANNER_START, 0), 0u) << output();
        EXPECT_TRUE(ends_with(output(), HARD_DISK_ADVICE)) << output();
        EXPECT_EQ(state().scan_buffer, nullptr);
    }
}

TEST_F(StartupTest, MemoryBelowTheRequiredFigureEndsWithSix) {
    distribution(drive('A'), "DESIGN.PAR", kind_file(24));
    set_memory(MEMORY_REQUIRED - 1);
    EXPECT_EQ(start(), 6);
    EXPECT_TRUE(ends_with(output(), MEMORY_ADVICE)) << output();
}

// A heap that holds the copy buffer but not the scan buffer besides it.
class StartupOnASmallHeap : public StartupTest {
  protected:
    StartupOnASmallHeap() : StartupTest(COPY_CHUNK + SCAN_BUFFER_SIZE / 2) {}
};

TEST_F(StartupOnASmallHeap, BuffersTheHeapCannotHoldGiveTheMemoryAdviceAndSix) {
    distribution(drive('A'), "DESIGN.PAR", kind_file(24));
    set_memory(MEMORY_REQUIRED);  // the host's figure would pass
    EXPECT_EQ(start(), 6);
    EXPECT_TRUE(ends_with(output(), MEMORY_ADVICE)) << output();
}

TEST_F(StartupTest, ExactlyTheRequiredMemoryPasses) {
    distribution(drive('A'), "DESIGN.PAR", kind_file(24));
    set_memory(MEMORY_REQUIRED);
    EXPECT_EQ(start(), RETURNED) << output();
    EXPECT_NE(state().scan_buffer, nullptr);
}

TEST_F(StartupTest, MissingDiskOneNamesTheSourceDrive) {
    write(drive('A'), "DISKLIST", disk_list_text({"DESIGN.PAR", "DISK2.KEY"}));
    EXPECT_EQ(start(), 2);
    EXPECT_TRUE(ends_with(output(), disk_one_advice("A:"))) << output();
}

TEST_F(StartupTest, SourceDriveComesFromTheProgramPath) {
    struct Case {
        const char* path;
        const char* expected_drive;
    };
    const Case cases[] = {
        {"B:\\INSTALL", "B:"}, {"b:\\install", "B:"}, {"B:INSTALL", "B:"},
        {"\\INSTALL", "A:"},   {"INSTALL", "A:"},     {"", "A:"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.path);
        // Disk 1 in B: only; A: holds a disk list without its key file.
        distribution(drive('B'), "DESIGN.PAR", kind_file(24));
        write(drive('A'), "DISKLIST", disk_list_text({"DESIGN.PAR"}));
        clear_output();
        int status = start(one.path);
        EXPECT_STREQ(source_drive, one.expected_drive);
        if (std::strcmp(one.expected_drive, "B:") == 0) {
            EXPECT_EQ(status, RETURNED) << output();
        } else {
            EXPECT_EQ(status, 2);
            EXPECT_TRUE(ends_with(output(), disk_one_advice("A:"))) << output();
        }
    }
}

TEST_F(StartupTest, DesignEditionIsBothKindsWithoutReadingAFileOrAsking) {
    // The key file's own record says frame; the DESIGN edition ignores it.
    distribution(drive('A'), "DESIGN.PAR", kind_file(8));
    EXPECT_EQ(start(), RETURNED) << output();
    EXPECT_EQ(state().edition, DIST_DESIGN);
    EXPECT_STREQ(state().edition_key_name, "\\DESIGN.PAR");
    EXPECT_EQ(state().product_kind, KIND_BOTH);
    EXPECT_EQ(is_design_edition, 1);
    EXPECT_EQ(is_qv_edition, 0);
    EXPECT_EQ(count(PANEL_QUESTION), 0);
    EXPECT_EQ(state().current_drive, 'C');
    EXPECT_TRUE(g_platform->dos->verify());
}

TEST_F(StartupTest, ProbeResultsDecideTheKindOfTheOtherEditions) {
    struct Case {
        const char* title;
        const char* key_file;
        std::string key;
        int status;
        uint16_t kind;
    };
    const Case cases[] = {
        {"ALL frame", "ALL.PAR", kind_file(8), RETURNED, 8},
        {"ALL euro", "ALL.PAR", kind_file(16), RETURNED, 16},
        {"QV both", "QVALL.PAR", kind_file(24), RETURNED, 24},
        {"kind 0 passes", "ALL.PAR", kind_file(0), RETURNED, 0},
        {"check word mismatch (65280)", "ALL.PAR", kind_file(8, 8), 3, 0},
        {"kind with another bit", "QVALL.PAR", kind_file(8 | 32), 3, 0},
        {"no kind record at all", "ALL.PAR", "plain text", 3, 0},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.title);
        remove_host_tree(drive('A'));
        distribution(drive('A'), one.key_file, one.key);
        keys("Y");
        clear_output();
        EXPECT_EQ(start(), one.status) << output();
        if (one.status == RETURNED) {
            EXPECT_EQ(state().product_kind, one.kind);
            EXPECT_EQ(count(PANEL_QUESTION), 1);
        } else {
            EXPECT_TRUE(ends_with(output(), CORRUPTED)) << output();
            EXPECT_EQ(count(PANEL_QUESTION), 0);
        }
    }
}

TEST_F(StartupTest, ProbeThatCannotOpenItsFileIsCorrupted) {
    // The probe reads A:ALL.PAR from the drive's current directory, the
    // disk-1 test A:\ALL.PAR from its root: with the current directory of
    // A: elsewhere, only the probe misses the file (result 255).
    std::string a = drive('A');
    write(a, "ALL.PAR", kind_file(8));
    write(a, "SUB/DISKLIST", disk_list_text({"ALL.PAR", "PANEL.EXE"}));
    ASSERT_EQ(g_platform->dos->change_dir("A:\\SUB"), 0);
    EXPECT_EQ(start(), 3);
    EXPECT_TRUE(ends_with(output(), CORRUPTED)) << output();
}

TEST_F(StartupTest, EditionFlagsFollowTheKeyFile) {
    distribution(drive('A'), "QVALL.PAR", kind_file(16));
    keys("y");
    EXPECT_EQ(start(), RETURNED) << output();
    EXPECT_EQ(state().edition, DIST_QV);
    EXPECT_STREQ(state().edition_key_name, "\\QVALL.PAR");
    EXPECT_EQ(is_design_edition, 0);
    EXPECT_EQ(is_qv_edition, 1);
}

TEST_F(StartupTest, PanelAnswerNoBlanksTheLastEntryOnly) {
    for (const char* answer : {"N", "Y"}) {
        SCOPED_TRACE(answer);
        distribution(drive('A'), "ALL.PAR", kind_file(8), {"LTD2.OVL", "PANEL.EXE"});
        keys(answer);
        ASSERT_EQ(start(), RETURNED) << output();
        EXPECT_EQ(disk_count, 3);
        EXPECT_STREQ(disk_list[2], "LTD2.OVL");
        EXPECT_STREQ(disk_list[3], answer[0] == 'N' ? "" : "PANEL.EXE");
    }
}

TEST_F(StartupTest, BannerComesFirstAndStartUpLeavesTheTargetAtItsRoot) {
    distribution(drive('A'), "DESIGN.PAR", kind_file(24));
    ASSERT_EQ(g_platform->dos->change_dir("C:\\"), 0);
    make_dir(drive('C'), "WORK");
    ASSERT_EQ(g_platform->dos->change_dir("\\WORK"), 0);
    ASSERT_EQ(start(), RETURNED) << output();
    EXPECT_EQ(output().rfind(BANNER_START, 0), 0u);
    char current[dos::PATH_TEXT_SIZE];
    ASSERT_EQ(dos_getcwd(current, sizeof current), 0);
    EXPECT_STREQ(current, "C:\\");
}

TEST_F(StartupTest, FreeSpaceIsTheTargetDriveLessOneCluster) {
    struct Case {
        uint16_t available;
        int32_t expected;
    };
    const Case cases[] = {{1000, 999 * 8 * 512}, {0, -8 * 512}};
    for (const Case& one : cases) {
        SCOPED_TRACE(one.available);
        distribution(drive('A'), "DESIGN.PAR", kind_file(24));
        set_free_space('A', 1, 2, 512);  // the source drive's figure is not the one
        set_free_space('C', 8, one.available, 512);
        ASSERT_EQ(start(), RETURNED) << output();
        EXPECT_EQ(state().free_space, one.expected);
    }
}

TEST(FreeSpaceArithmetic, LessOneClusterInSigned32Bits) {
    struct Case {
        dos::FreeSpace space;  // sectors per cluster, available, bytes per sector, total
        int32_t expected;
    };
    const Case cases[] = {
        {{8, 0, 512, 100}, -4096},  // no free cluster: negative
        {{8, 1, 512, 100}, 0},
        {{64, 65535, 512, 65535}, 65534 * 64 * 512},  // the largest DOS reports
        {{1, 5861, 512, 9000}, 5860 * 512},           // 3,000,320 bytes
    };
    for (const Case& one : cases) {
        EXPECT_EQ(free_space_less_one_cluster(one.space), one.expected)
            << one.space.available_clusters;
    }
}

TEST(SourceDriveLetter, OnlyADriveColonCounts) {
    EXPECT_EQ(source_drive_letter("D:\\SETUP\\INSTALL"), 'D');
    EXPECT_EQ(source_drive_letter("d:install"), 'D');
    EXPECT_EQ(source_drive_letter("./install"), 'A');
    EXPECT_EQ(source_drive_letter("C"), 'A');
    EXPECT_EQ(source_drive_letter(nullptr), 'A');
}

}  // namespace
}  // namespace sequence_test
