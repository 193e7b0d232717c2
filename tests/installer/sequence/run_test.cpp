// The installation run: the backup warning, disk 1 into every target, the
// new directory with its unit question and launch batch file, the later
// disks, the unit check of the update list, and the finish.
#include <cstdio>
#include <string>

#include "installer/sequence/install_run.h"
#include "tests/installer/sequence/sequence_fixture.h"

namespace sequence_test {
namespace {

const std::string WORKING = "Working...\n";
const std::string UNIT_QUESTION = "program set-up in inches or metric.\n\n";
const std::string FINISHED = "\n\nFinished... PLEASE READ THE MANUAL\n";
const std::string WARNING =
    "                       ***WARNING***\n"
    "We recommend that all parameters, jobs, and libraries be backed up \n"
    "before installing this update!!\n\n"
    "\nProceed with installation\n"
    "\nNO  (0)       YES (1)";

class RunTest : public SequenceTest {
  protected:
    void SetUp() override {
        // Disk 1 and a graphics disk of a DESIGN set, in a drive with a
        // changer.
        changer('A', {"disk1", "disk2"});
        write(disk("disk1"), "DISKLIST", disk_list_text({"DESIGN.PAR", "GRAIN1.BIT"}));
        write(disk("disk1"), "DESIGN.PAR", "key");
        write(disk("disk1"), "LT.EXE", "program");
        write(disk("disk1"), "PARMS/LT.DAT", "parameters");
        write(disk("disk2"), "GRAIN1.BIT", "grain");
        write(disk("disk2"), "INCH/DOORS.PGR", "inch doors");
        write(disk("disk2"), "METRIC/DOORS.PGR", "metric doors");

        prepare_state(DIST_DESIGN, 24);
        disk_count = 2;
        std::snprintf(disk_list[1], sizeof disk_list[1], "DESIGN.PAR");
        std::snprintf(disk_list[2], sizeof disk_list[2], "GRAIN1.BIT");
        std::snprintf(state().target_dir, sizeof state().target_dir, "\\DESIGN");
        std::snprintf(state().batch_name, sizeof state().batch_name, "\\DESIGN.BAT");
        state().mouse_driver = 1;
        state().mouse_port[0] = '2';
    }
    void chosen(const char* path, char unit) {
        bool out_of_memory = false;
        ASSERT_EQ(add_update_entry(&state(), path, unit, &out_of_memory), 1);
        if (state().update_count++ == 0)
            std::snprintf(state().first_update_dir, sizeof state().first_update_dir, "%s", path);
        make_dir(drive('C'), path + 1);
    }
    int install() {
        return run([&] { run_installation(&state()); });
    }
    size_t at(const std::string& text) { return output().find(text); }
};

TEST_F(RunTest, NewDirectoryGetsItsUnitsBatchFileAndEveryDisk) {
    state().missing_kinds = 24;
    keys("1 ");  // metric; disk 2
    ASSERT_EQ(install(), 0) << output();
    const std::string c = drive('C');
    EXPECT_EQ(read(c, "DESIGN.BAT"), "CD \\\r\nMOUSE.COM /2\r\nCD \\DESIGN\r\nLT\r\nCD \\\r\n");
    EXPECT_EQ(read(c, "DESIGN/LT.EXE"), "program");
    EXPECT_EQ(read(c, "DESIGN/LT.DAT"), "parameters");
    EXPECT_EQ(read(c, "DESIGN/DOORS.PGR"), "metric doors");
    EXPECT_EQ(read(c, "DESIGN/LIBRARY/DOORS.PGR"), "metric doors");
    EXPECT_FALSE(exists(c, "DESIGN/DISKLIST"));
    // "Working..." comes first, then the unit question, then the copies.
    ASSERT_NE(at(WORKING), std::string::npos);
    EXPECT_LT(at(WORKING), at(UNIT_QUESTION));
    EXPECT_LT(at(UNIT_QUESTION), at("\ncopying"));
    EXPECT_EQ(output().substr(output().size() - FINISHED.size()), FINISHED);
}

TEST_F(RunTest, BatchFileIsWrittenBeforeDiskOneIsCopied) {
    state().missing_kinds = 24;
    write(drive('C'), "DESIGN.BAT", "old");
    keys("01 ");  // inch; overwrite; disk 2
    ASSERT_EQ(install(), 0) << output();
    EXPECT_LT(at("A batch file with the name \\DESIGN.BAT exists already."), at("\ncopying"));
    EXPECT_EQ(read(drive('C'), "DESIGN.BAT").substr(0, 4), "CD \\");
    EXPECT_EQ(read(drive('C'), "DESIGN/DOORS.PGR"), "inch doors");
}

TEST_F(RunTest, UpdatesOnlyAskNoUnitsAndWriteNoBatchFile) {
    state().missing_kinds = 0;
    chosen("\\OLD", 'M');
    chosen("\\NEWER", 'E');
    keys(" ");
    ASSERT_EQ(install(), 0) << output();
    const std::string c = drive('C');
    EXPECT_EQ(count(UNIT_QUESTION), 0);
    EXPECT_FALSE(exists(c, "DESIGN.BAT"));
    EXPECT_FALSE(exists(c, "DESIGN"));
    EXPECT_EQ(read(c, "OLD/LT.EXE"), "program");
    EXPECT_FALSE(exists(c, "OLD/LT.DAT"));  // no parameters for an update
    EXPECT_EQ(read(c, "OLD/DOORS.PGR"), "metric doors");
    EXPECT_EQ(read(c, "NEWER/DOORS.PGR"), "inch doors");
    EXPECT_LT(at("to \\OLD"), at("to \\NEWER"));
}

TEST_F(RunTest, BackupWarningWhenTheFirstChosenDirectoryHoldsTheOverlay) {
    state().missing_kinds = 0;
    chosen("\\OLD", 'E');
    write(drive('C'), "OLD/LTD1.OVL", "overlay");
    keys("x0");
    EXPECT_EQ(install(), 0);
    EXPECT_EQ(output(), WARNING);
    EXPECT_FALSE(exists(drive('C'), "OLD/LT.EXE"));

    clear_output();
    keys("1 ");
    ASSERT_EQ(install(), 0);
    EXPECT_EQ(output().rfind(WARNING + WORKING, 0), 0u) << output();
    EXPECT_EQ(read(drive('C'), "OLD/LT.EXE"), "program");
}

TEST_F(RunTest, NoWarningWhenOnlyALaterDirectoryHoldsTheOverlay) {
    state().missing_kinds = 0;
    chosen("\\OLD", 'E');
    chosen("\\OTHER", 'E');
    write(drive('C'), "OTHER/LTD1.OVL", "overlay");
    keys(" ");
    ASSERT_EQ(install(), 0);
    EXPECT_EQ(count("***WARNING***"), 0);
    EXPECT_EQ(output().rfind(WORKING, 0), 0u);
}

TEST_F(RunTest, WarningLooksAtTheScansFirstChoiceAfterAnotherNameWasTaken) {
    chosen("\\OLD", 'E');
    write(drive('C'), "OLD/LTD1.OVL", "overlay");
    state().update_entries = 0;  // dropped for a directory of another name
    state().missing_kinds = 24;
    keys("0");
    EXPECT_EQ(install(), 0);
    EXPECT_EQ(output(), WARNING);
}

TEST_F(RunTest, UnitLetterOtherThanEOrMIsAnInternalFault) {
    state().missing_kinds = 0;
    chosen("\\OLD", 'X');
    EXPECT_EQ(install(), 3);
    EXPECT_EQ(errors(),
              "Assertion failed: *ptr == 'E' || *ptr == 'M', file install, line 1002\n"
              "Abnormal program termination\n");
    EXPECT_FALSE(exists(drive('C'), "OLD/LT.EXE"));
}

TEST_F(RunTest, NothingToInstallStillWalksTheDisks) {
    state().missing_kinds = 0;  // a distribution of kind 0
    keys(" ");
    ASSERT_EQ(install(), 0);
    EXPECT_EQ(count(UNIT_QUESTION), 0);
    EXPECT_EQ(count("\nPlease place DISK #2 in drive A: and press the space bar "), 1);
    EXPECT_EQ(count("copying"), 0);
    EXPECT_EQ(output().substr(output().size() - FINISHED.size()), FINISHED);
}

TEST_F(RunTest, EscAtADiskPromptEndsWithZero) {
    state().missing_kinds = 24;
    keys("0\x1b");
    EXPECT_EQ(install(), 0);
    EXPECT_EQ(count(FINISHED), 0);
    EXPECT_EQ(read(drive('C'), "DESIGN/LT.EXE"), "program");
}

}  // namespace
}  // namespace sequence_test
