// What installing one disk into one target does, for every disk kind and
// edition, against a fixture distribution disk in A:.
#include "installer/services/disk_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "installer/services/disk_list.h"
#include "platform/clib/dos_calls.h"
#include "tests/installer/services/drive_fixture.h"

namespace {

using services_test::DriveTest;

class DiskActionsTest : public DriveTest {
  protected:
    void SetUp() override {
        DriveTest::SetUp();
        put_host_dir(hard() + "/DESIGN");
        host.set_env("COMSPEC", "/bin/command");
    }

    // Files of a directory below C: (host names), sorted; "" when missing.
    std::vector<std::string> names_in(const std::string& below_c) const {
        std::vector<std::string> names;
        std::error_code code;
        for (const auto& entry : std::filesystem::directory_iterator(hard() + "/" + below_c, code))
            names.push_back(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string current_dir(int drive) {
        char text[dos::PATH_TEXT_SIZE] = {};
        g_platform->dos->get_current_dir(drive, text, sizeof text);
        return text;
    }
    // Both drives are back at their roots after every action.
    void expect_at_roots() {
        EXPECT_EQ(current_dir(0), "A:\\");
        EXPECT_EQ(current_dir(2), "C:\\");
        EXPECT_EQ(dos_get_drive(), 2);
    }

    // Disk 1 of a distribution: its root files and its parameter sets.
    void first_disk() {
        put_host_file(dist() + "/ALL.PAR", "key");
        put_host_file(dist() + "/LT.EXE", "program");
        put_host_file(dist() + "/DISKLIST", "ALL.PAR\r\n");
        put_host_file(dist() + "/PARMS/DESIGN.PAR", "design parameters");
        put_host_file(dist() + "/PARMS/LT.DAT", "design settings");
        put_host_file(dist() + "/PARMS/INCH/LT.DAT", "inch settings");
        put_host_file(dist() + "/PARMS/INCH/PIN.PAR", "inch parameters");
        put_host_file(dist() + "/PARMS/METRIC/LT.DAT", "metric settings");
        put_host_file(dist() + "/PARMS/METRIC/PMM.PAR", "metric parameters");
        forget_listings();
    }
    // The graphics disk: graphics and library files of both units, 3-D
    // objects and the batch programs.
    void graphics_disk() {
        put_host_file(dist() + "/GRAIN1.BIT", "grain");
        put_host_file(dist() + "/INSTALL1.BAT", "ECHO 1");
        put_host_file(dist() + "/INSTALL2.BAT", "ECHO 2");
        put_host_file(dist() + "/INSTALL3.BAT", "ECHO 3");
        put_host_file(dist() + "/INCH/DOOR.GR", "inch door");
        put_host_file(dist() + "/INCH/BASE.PGR", "inch base");
        put_host_file(dist() + "/INCH/library/PD1.DAT", "inch library");
        put_host_file(dist() + "/METRIC/DOOR.GR", "metric door");
        put_host_file(dist() + "/METRIC/BASE.PGR", "metric base");
        put_host_file(dist() + "/METRIC/library/PD1.DAT", "metric library");
        put_host_file(dist() + "/3DOBJECT/CHAIR.AGH", "chair");
        put_host_file(dist() + "/3DOBJECT/TABLE.AGH", "table");
        forget_listings();
    }
    void objects_disk() {
        put_host_file(dist() + "/C2IR.VEC", "vectors");
        put_host_file(dist() + "/INSTALL3.BAT", "ECHO 3");
        put_host_file(dist() + "/3DOBJECT/LAMP.AGH", "lamp");
        put_host_file(dist() + "/INCH/DOOR.GR", "never read for this disk");
        forget_listings();
    }
};

TEST_F(DiskActionsTest, FirstDiskOfANewInstallationTakesTheParameterSetOfItsEdition) {
    struct Case {
        int design;
        int metric;
        std::vector<std::string> files;
        const char* settings;
    };
    const Case cases[] = {
        {0, 0, {"ALL.PAR", "LIBRARY/", "LT.DAT", "LT.EXE", "PIN.PAR"}, "inch settings"},
        {0, 1, {"ALL.PAR", "LIBRARY/", "LT.DAT", "LT.EXE", "PMM.PAR"}, "metric settings"},
        {1, 0, {"ALL.PAR", "DESIGN.PAR", "LIBRARY/", "LT.DAT", "LT.EXE"}, "design settings"},
        {1, 1, {"ALL.PAR", "DESIGN.PAR", "LIBRARY/", "LT.DAT", "LT.EXE"}, "design settings"},
    };
    first_disk();
    for (const Case& c : cases) {
        remove_host_tree(hard() + "/DESIGN");
        put_host_dir(hard() + "/DESIGN");
        forget_listings();
        is_design_edition = static_cast<int16_t>(c.design);
        EXPECT_EQ(install_disk_contents(DISK_KIND_FIRST, 1, "\\DESIGN", c.metric), 0);
        EXPECT_EQ(names_in("DESIGN"), c.files) << c.design << c.metric;
        EXPECT_EQ(read_file(hard() + "/DESIGN/LT.DAT"), c.settings) << c.design << c.metric;
        EXPECT_TRUE(names_in("DESIGN/LIBRARY").empty());
        expect_at_roots();
    }
}

TEST_F(DiskActionsTest, FirstDiskIntoANewDirectoryThatHasItsSettingsSkipsTheParameterSet) {
    first_disk();
    put_host_file(hard() + "/DESIGN/LT.DAT", "the user's settings");
    forget_listings();
    install_disk_contents(DISK_KIND_FIRST, 1, "\\DESIGN", 0);
    EXPECT_EQ(names_in("DESIGN"),
              (std::vector<std::string>{"ALL.PAR", "LIBRARY/", "LT.DAT", "LT.EXE"}));
    EXPECT_EQ(read_file(hard() + "/DESIGN/LT.DAT"), "the user's settings");
    EXPECT_EQ(console.transcript().find("PARMS"), std::string::npos);
}

TEST_F(DiskActionsTest, FirstDiskIntoAnExistingDirectoryCopiesOnlyTheRootFiles) {
    first_disk();
    put_host_file(hard() + "/DESIGN/LT.EXE", "old program");
    put_host_dir(hard() + "/DESIGN/LIBRARY");
    put_host_file(hard() + "/DESIGN/LIBRARY/PD9.DAT", "user's library");
    forget_listings();
    install_disk_contents(DISK_KIND_FIRST, 0, "\\DESIGN", 1);
    EXPECT_EQ(names_in("DESIGN"), (std::vector<std::string>{"ALL.PAR", "LIBRARY/", "LT.EXE"}));
    EXPECT_EQ(read_file(hard() + "/DESIGN/LT.EXE"), "program");  // root files replaced
    EXPECT_EQ(names_in("DESIGN/LIBRARY"), (std::vector<std::string>{"PD9.DAT"}));
    expect_at_roots();
}

TEST_F(DiskActionsTest, GraphicsDiskAddsGraphicsLibraryAndObjectsAndKeepsWhatTheUserHas) {
    struct Case {
        int metric;
        const char* unit;
    };
    for (const Case& c : {Case{0, "inch"}, Case{1, "metric"}}) {
        remove_host_tree(hard() + "/DESIGN");
        put_host_dir(hard() + "/DESIGN/library");  // made by disk 1
        put_host_file(hard() + "/DESIGN/INSTALL3.BAT", "old batch");
        put_host_file(hard() + "/DESIGN/DOOR.GR", "the user's door");
        put_host_file(hard() + "/DESIGN/library/BASE.PGR", "old library copy");
        put_host_file(hard() + "/DESIGN/library/OLD.PGR", "stale");
        put_host_dir(hard() + "/DESIGN/3DOBJECT");
        put_host_file(hard() + "/DESIGN/3DOBJECT/CHAIR.AGH", "the user's chair");
        graphics_disk();
        install_disk_contents(DISK_KIND_GRAPHICS, 0, "\\DESIGN", c.metric);
        const std::string unit = c.unit;

        EXPECT_EQ(
            names_in("DESIGN"),
            (std::vector<std::string>{"3DOBJECT/", "BASE.PGR", "DOOR.GR", "GRAIN1.BIT",
                                      "INSTALL1.BAT", "INSTALL2.BAT", "INSTALL3.BAT", "library/"}));
        EXPECT_EQ(read_file(hard() + "/DESIGN/INSTALL3.BAT"), "ECHO 3");  // root files replaced
        EXPECT_EQ(read_file(hard() + "/DESIGN/DOOR.GR"), "the user's door");
        EXPECT_EQ(read_file(hard() + "/DESIGN/BASE.PGR"), unit + " base");
        EXPECT_EQ(names_in("DESIGN/library"),
                  (std::vector<std::string>{"BASE.PGR", "OLD.PGR", "PD1.DAT"}));
        EXPECT_EQ(read_file(hard() + "/DESIGN/library/PD1.DAT"), unit + " library");
        // The *.PGR files of the target replace the library's copies.
        EXPECT_EQ(read_file(hard() + "/DESIGN/library/BASE.PGR"), unit + " base");
        EXPECT_EQ(names_in("DESIGN/3DOBJECT"),
                  (std::vector<std::string>{"CHAIR.AGH", "TABLE.AGH"}));
        EXPECT_EQ(read_file(hard() + "/DESIGN/3DOBJECT/CHAIR.AGH"), "the user's chair");
        expect_at_roots();
    }
}

TEST_F(DiskActionsTest, GraphicsDiskCopiesEveryPgrFileOfTheTargetIntoItsLibrary) {
    put_host_dir(hard() + "/DESIGN/library");
    put_host_file(hard() + "/DESIGN/WALL.PGR", "the user's own");
    put_host_dir(hard() + "/DESIGN/DIR.PGR");  // a directory is no file
    graphics_disk();
    install_disk_contents(DISK_KIND_GRAPHICS, 0, "\\DESIGN", 0);
    EXPECT_EQ(names_in("DESIGN/library"),
              (std::vector<std::string>{"BASE.PGR", "PD1.DAT", "WALL.PGR"}));
    EXPECT_NE(console.transcript().find("\ncopying WALL.PGR to LIBRARY\\"), std::string::npos);
}

TEST_F(DiskActionsTest, ObjectsDiskFillsTheObjectDirectoryAndRunsTheBatchProgram) {
    objects_disk();
    install_disk_contents(DISK_KIND_OBJECTS, 1, "\\DESIGN", 0);
    EXPECT_EQ(names_in("DESIGN"),
              (std::vector<std::string>{"3DOBJECT/", "C2IR.VEC", "INSTALL3.BAT"}));
    EXPECT_EQ(names_in("DESIGN/3DOBJECT"), (std::vector<std::string>{"LAMP.AGH"}));
    ASSERT_EQ(host.runs().size(), 1u);
    EXPECT_EQ(host.runs()[0].program, "/bin/command");
    EXPECT_EQ(host.runs()[0].arguments,
              (std::vector<std::string>{"/bin/command", "/C", "INSTALL3.BAT"}));
    EXPECT_EQ(std::filesystem::canonical(host.runs()[0].directory),
              std::filesystem::canonical(hard() + "/DESIGN"));
    // The terminal is given back around the child, and the screen gets two
    // line ends before it.
    EXPECT_EQ(console.suspend_count(), 1);
    EXPECT_EQ(console.resume_count(), 1);
    const std::string& out = console.transcript();
    EXPECT_EQ(out.substr(out.size() - 2), "\n\n");
    expect_at_roots();
}

// A command processor whose batch program leaves a file in its directory.
class FileMakingHost : public host::FakeHost {
  public:
    int run_program(const char* program, const char* const* arguments,
                    const char* host_directory) override {
        EXPECT_TRUE(write_file_behind(std::string(host_directory) + "/MADE.DAT",
                                      "made by the batch program"));
        return FakeHost::run_program(program, arguments, host_directory);
    }
};

TEST_F(DiskActionsTest, FilesTheBatchProgramMakesAreSeenAfterIt) {
    FileMakingHost maker;
    maker.set_env("COMSPEC", "/bin/command");
    g_platform->host = &maker;
    objects_disk();
    EXPECT_EQ(file_exists("\\DESIGN", "MADE.DAT"), 0);
    install_disk_contents(DISK_KIND_OBJECTS, 1, "\\DESIGN", 0);
    EXPECT_EQ(file_exists("\\DESIGN", "MADE.DAT"), 1);
    g_platform->host = &host;
}

TEST_F(DiskActionsTest, BatchProgramByEdition) {
    struct Case {
        int design;
        int qv;
        const char* argument;
    };
    const Case cases[] = {
        {1, 0, "INSTALL2.BAT"},
        {0, 1, "INSTALL1.BAT"},
        {0, 0, "INSTALL3.BAT"},
    };
    for (const Case& c : cases) {
        is_design_edition = static_cast<int16_t>(c.design);
        is_qv_edition = static_cast<int16_t>(c.qv);
        put_host_dir(hard() + "/DESIGN/LIBRARY");
        graphics_disk();
        size_t before = host.runs().size();
        install_disk_contents(DISK_KIND_GRAPHICS, 1, "\\DESIGN", 0);
        ASSERT_EQ(host.runs().size(), before + 1);
        EXPECT_EQ(host.runs().back().arguments[2], c.argument);
    }
}

TEST_F(DiskActionsTest, ABatchProgramTheDiskLacksIsNamedAsGiven) {
    objects_disk();
    remove_host_tree(dist() + "/INSTALL3.BAT");
    is_qv_edition = 1;
    forget_listings();
    install_disk_contents(DISK_KIND_OBJECTS, 1, "\\DESIGN", 0);
    ASSERT_EQ(host.runs().size(), 1u);
    EXPECT_EQ(host.runs()[0].arguments[2], "install1.bat");
}

TEST_F(DiskActionsTest, WithoutACommandProcessorTheInstallerRunsTheBatchProgramItself) {
    objects_disk();
    put_host_file(dist() + "/INSTALL3.BAT",
                  "@ECHO OFF\r\nMD MADE\r\nCD MADE\r\nC:\r\nECHO made by %0\r\n");
    forget_listings();
    host.unset_env("COMSPEC");
    EXPECT_EQ(install_disk_contents(DISK_KIND_OBJECTS, 1, "\\DESIGN", 0), 0);
    EXPECT_TRUE(host.runs().empty());
    EXPECT_EQ(console.suspend_count(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(hard() + "/DESIGN/MADE"));
    const std::string& out = console.transcript();
    EXPECT_EQ(out.substr(out.size() - 22), "\nmade by install3.bat\n");
    EXPECT_EQ(out.find("Bad command"), std::string::npos);
    expect_at_roots();  // the batch program's CD is undone
}

TEST_F(DiskActionsTest, CtrlCInTheBatchProgramEndsItAndTheInstallationGoesOn) {
    objects_disk();
    put_host_file(dist() + "/INSTALL3.BAT", "@ECHO OFF\r\nPAUSE\r\nMD MADE\r\n");
    forget_listings();
    host.unset_env("COMSPEC");
    console.push_keys(" ");  // PAUSE takes it
    console.push_key(3);     // then Ctrl+C before MD
    console.push_keys("Y");
    EXPECT_EQ(install_disk_contents(DISK_KIND_OBJECTS, 1, "\\DESIGN", 0), 0);
    EXPECT_FALSE(std::filesystem::exists(hard() + "/DESIGN/MADE"));
    const std::string& out = console.transcript();
    EXPECT_NE(out.find("Press any key to continue . . .\n^C\nTerminate batch job (Y/N)?Y\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(console.keys_left(), 0u);
    expect_at_roots();
}

TEST_F(DiskActionsTest, WithoutACommandProcessorAMissingBatchProgramIsABadCommand) {
    objects_disk();
    std::filesystem::remove(dist() + "/INSTALL3.BAT");
    forget_listings();
    host.unset_env("COMSPEC");
    EXPECT_EQ(install_disk_contents(DISK_KIND_OBJECTS, 1, "\\DESIGN", 0), 0);
    EXPECT_TRUE(host.runs().empty());
    const std::string& out = console.transcript();
    EXPECT_EQ(out.substr(out.size() - 27), "\n\nBad command or file name\n");
    expect_at_roots();
}

TEST_F(DiskActionsTest, ACommandProcessorThatCannotStartSaysSo) {
    objects_disk();
    host.set_run_result(-1);
    install_disk_contents(DISK_KIND_OBJECTS, 1, "\\DESIGN", 0);
    EXPECT_EQ(host.runs().size(), 1u);
    const std::string& out = console.transcript();
    EXPECT_EQ(out.substr(out.size() - 28), "\n\n\nBad command or file name\n");
    EXPECT_EQ(console.resume_count(), 1);
}

TEST_F(DiskActionsTest, ABatchProgramThatFailsIsNotAnError) {
    objects_disk();
    host.set_run_result(7);
    EXPECT_EQ(install_disk_contents(DISK_KIND_OBJECTS, 1, "\\DESIGN", 0), 0);
    EXPECT_EQ(console.transcript().find("Bad command"), std::string::npos);
}

TEST_F(DiskActionsTest, PlainDiskCopiesItsRootFilesOnly) {
    put_host_file(dist() + "/PANEL.EXE", "panel");
    put_host_file(dist() + "/INCH/DOOR.GR", "door");
    put_host_file(dist() + "/3DOBJECT/LAMP.AGH", "lamp");
    forget_listings();
    install_disk_contents(DISK_KIND_PLAIN, 1, "\\DESIGN", 1);
    EXPECT_EQ(names_in("DESIGN"), (std::vector<std::string>{"PANEL.EXE"}));
    EXPECT_TRUE(host.runs().empty());
    expect_at_roots();
}

TEST_F(DiskActionsTest, ChangeSourceDirectory) {
    put_host_dir(dist() + "/PARMS/INCH");
    forget_listings();
    change_source_dir("\\PARMS");
    EXPECT_EQ(current_dir(0), "A:\\PARMS");
    change_source_dir("INCH");
    EXPECT_EQ(current_dir(0), "A:\\PARMS\\INCH");
    change_source_dir("METRIC");  // missing: stays
    EXPECT_EQ(current_dir(0), "A:\\PARMS\\INCH");
    change_source_dir("\\");
    EXPECT_EQ(current_dir(0), "A:\\");
    EXPECT_EQ(dos_get_drive(), 2);  // the current drive stays the hard disk
}

}  // namespace
