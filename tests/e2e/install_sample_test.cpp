// End-to-end runs of the built installer on the bundled sample distribution:
// every edition from a drive with a changer, keys piped in, ending in the
// expected tree on the target drive; an update run over an installation;
// the end of the keys; the source drive from the program's own path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/sample_editions_fixture.h"
#include "tests/support/gtest/platform_test.h"
#include "tests/support/sample_distribution.h"

namespace fs = std::filesystem;

namespace {

const char FINISHED[] = "\n\nFinished... PLEASE READ THE MANUAL\n";

// The project's own command processor, as a user names it in COMSPEC.
std::string comspec() { return QUORVEL_COMMAND_PATH; }

class InstallSample : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = make_temp_dir("install_sample");
        ASSERT_FALSE(root_.empty());
        target_ = (root_ / "c").string();
        put_host_dir(target_);
    }
    void TearDown() override { remove_host_tree(root_); }

    void build(const sample::Distribution& distribution) {
        std::string error;
        ASSERT_TRUE(sample::build_sample_distribution((root_ / "dist").string(), distribution,
                                                      &disks_, &error))
            << error;
    }

    CapturedRun install(const std::string& keys, bool with_mouse_disk = true,
                        const std::string& program = INSTALL_PATH) {
        std::vector<std::string> env = {
            "DOS_DRIVE_C=" + target_,
            "DOS_DRIVE_A=" + sample::changer_drive(disks_, with_mouse_disk),
            "COMSPEC=" + comspec(),
            "PATH=/usr/bin:/bin",
        };
        env.insert(env.end(), extra_env_.begin(), extra_env_.end());
        return run_program_capture(program, {}, env, keys, target_, 120);
    }

    std::string target(const std::string& path) { return read_file(target_ + "/" + path); }
    bool in_target(const std::string& path) { return host_exists(target_ + "/" + path); }

    fs::path root_;
    std::string target_;
    sample::DiskSet disks_;
    std::vector<std::string> extra_env_;
};

std::string launch_batch(const std::string& mouse_line, const std::string& dir) {
    return "CD \\\r\n" + mouse_line + "\r\nCD \\" + dir + "\r\nLT\r\nCD \\\r\n";
}

using sample_editions::COMMON_FILES;
using sample_editions::EditionCase;

TEST_F(InstallSample, EveryEditionInstallsIntoAnEmptyDrive) {
    for (const EditionCase& one : sample_editions::EVERY_EDITION) {
        SCOPED_TRACE(one.title);
        fs::remove_all(target_);
        fs::create_directories(target_);
        build(one.distribution);
        CapturedRun result = install(one.keys);
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(result.err, "");
        ASSERT_GE(result.out.size(), sizeof FINISHED - 1);
        EXPECT_EQ(result.out.substr(result.out.size() - (sizeof FINISHED - 1)), FINISHED);

        const std::string dir = one.directory;
        EXPECT_EQ(target(dir + ".BAT"), launch_batch("MOUSE.COM /1", dir));
        EXPECT_EQ(target("MOUSE.COM"), "mouse driver\r\n");
        for (const char* file : COMMON_FILES) EXPECT_TRUE(in_target(dir + "/" + file)) << file;
        const char* key = sample::edition_key_file(one.distribution.edition);
        EXPECT_TRUE(in_target(dir + "/" + key));
        EXPECT_TRUE(in_target(dir + "/" + sample::edition_batch_program(one.distribution.edition)));
        // The disk's own control files stay behind.
        EXPECT_FALSE(in_target(dir + "/DISKLIST"));
        EXPECT_FALSE(in_target(dir + "/FRAME.)))"));
        EXPECT_FALSE(in_target(dir + "/EURO.)))"));
        EXPECT_FALSE(in_target(dir + "/TEMP.$$$"));
        EXPECT_EQ(in_target(dir + "/PANEL.EXE"), one.panel);

        const std::string unit = one.metric ? "METRIC" : "INCH";
        EXPECT_EQ(target(dir + "/DOORS.PGR"), unit + " door graphics\r\n");
        EXPECT_EQ(target(dir + "/LIBRARY/CATALOG.LIB"), unit + " catalog\r\n");
        bool design = one.distribution.edition == sample::Edition::DESIGN;
        EXPECT_EQ(target(dir + "/LT.DAT"),
                  (design ? std::string("design") : unit) + " parameters\r\n");
        EXPECT_EQ(in_target(dir + "/LIBRARY/MANUFACT.DAT"), design);
        EXPECT_EQ(in_target(dir + "/PMATRIAL.DAT"), !design);
    }
}

TEST_F(InstallSample, SecondRunUpdatesTheInstallationAfterTheBackupWarning) {
    build({sample::Edition::DESIGN, 24});
    ASSERT_EQ(install("1 1Y0   ").status, 0);
    write_file(target_ + "/DESIGN/LT.EXE", "old program");
    write_file(target_ + "/DESIGN/LIBRARY/CATALOG.LIB", "the user's catalog");
    write_file(target_ + "/DESIGN/LT.DAT", "the user's parameters");

    // Update \DESIGN in inches; accept; proceed despite the warning; disks.
    CapturedRun result = install("Y0Y1   ");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("\nDo you want to update the \\DESIGN directory (Y/N)?Y\n"),
              std::string::npos);
    EXPECT_NE(result.out.find("1 existing DESIGN Quorvel subdirectory will be updated.\n"),
              std::string::npos);
    EXPECT_NE(result.out.find("***WARNING***"), std::string::npos);
    EXPECT_EQ(result.out.find("mouse driver that"), std::string::npos);     // no mouse set-up
    EXPECT_EQ(target("DESIGN/LT.EXE"), "Quorvel main program\r\n");         // root files replaced
    EXPECT_EQ(target("DESIGN/LIBRARY/CATALOG.LIB"), "the user's catalog");  // kept
    EXPECT_EQ(target("DESIGN/LT.DAT"), "the user's parameters");            // no parameter set
}

TEST_F(InstallSample, NoToTheBackupWarningCopiesNothing) {
    build({sample::Edition::DESIGN, 24});
    ASSERT_EQ(install("1 1Y0   ").status, 0);
    write_file(target_ + "/DESIGN/LT.EXE", "old program");
    CapturedRun result = install("Y0Y0");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.find("Working..."), std::string::npos);
    EXPECT_EQ(target("DESIGN/LT.EXE"), "old program");
}

TEST_F(InstallSample, KeysRunningOutEndWithStatusOne) {
    build({sample::Edition::ALL, 8});
    // The panel question, then nothing more.
    CapturedRun result = install("Y");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Keyboard input ended.\n");
    EXPECT_FALSE(in_target("FRAME"));
}

TEST_F(InstallSample, MissingDiskIsAskedForAgain) {
    build({sample::Edition::DESIGN, 24});
    // Disk 3 left out of the changer: the prompt comes back after each try
    // until the keys run out.
    sample::DiskSet partial = disks_;
    partial.disks.erase(partial.disks.begin() + 2);
    disks_ = partial;
    CapturedRun result = install("1 1Y0   ");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("\nThe wrong disk is in Drive A:\n"
                              "\nPlease place DISK #3 in drive A: and press the space bar "),
              std::string::npos);
}

TEST_F(InstallSample, SourceDriveIsTheDriveTheProgramIsStartedFrom) {
    build({sample::Edition::DESIGN, 24});
    // The installer and disk 1 in a directory mapped as B:; A: unmapped.
    fs::path b = root_ / "b";
    fs::create_directories(b);
    fs::copy(disks_.disks[0], b, fs::copy_options::recursive);
    fs::copy_file(INSTALL_PATH, b / "install");
    fs::permissions(b / "install", fs::perms::owner_all);
    std::vector<std::string> env = {"DOS_DRIVE_C=" + target_, "DOS_DRIVE_B=" + b.string(),
                                    "PATH=/usr/bin:/bin"};
    CapturedRun result = run_program_capture((b / "install").string(), {}, env, "", target_, 60);
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_NE(result.out.find("Please put the Original Mouse driver diskette in Drive B:"),
              std::string::npos)
        << result.out;
}

TEST_F(InstallSample, FloppyAsCurrentDriveIsRefused) {
    build({sample::Edition::DESIGN, 24});
    std::vector<std::string> env = {"DOS_DRIVE_C=" + target_, "DOS_DRIVE_A=" + disks_.disks[0],
                                    "PATH=/usr/bin:/bin"};
    CapturedRun result = run_program_capture(INSTALL_PATH, {}, env, "", disks_.disks[0], 60);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Quorvel requires a HARD DISK!!"), std::string::npos);
}

TEST_F(InstallSample, WithoutACommandProcessorTheInstallerRunsTheBatchProgramsItself) {
    build({sample::Edition::DESIGN, 24});
    std::vector<std::string> env = {"DOS_DRIVE_C=" + target_,
                                    "DOS_DRIVE_A=" + sample::changer_drive(disks_, true),
                                    "PATH=/usr/bin:/bin"};
    CapturedRun result = run_program_capture(INSTALL_PATH, {}, env, "1 1Y0   ", target_, 120);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("Bad command or file name"), std::string::npos) << result.out;
    // The second disk's batch program finds the directory the first one made
    // and makes it no second time.
    EXPECT_EQ(result.out.find("Unable to create directory"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Adding TABLE.APL to the 3-D object library...\n"
                              "        1 file(s) copied\n"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(in_target("DESIGN/3DOBJECT/TABLE.APL"));
    EXPECT_EQ(target("DESIGN/LIBRARY/3DOBJECT/TABLE.APL"), target("DESIGN/3DOBJECT/TABLE.APL"));
    EXPECT_TRUE(in_target("DESIGN/LIBRARY/3DOBJECT/CHAIR.APL"));
    ASSERT_GE(result.out.size(), sizeof FINISHED - 1);
    EXPECT_EQ(result.out.substr(result.out.size() - (sizeof FINISHED - 1)), FINISHED);
}

TEST_F(InstallSample, ACommandProcessorThatCannotStartIsABadCommandAndTheRunGoesOn) {
    build({sample::Edition::DESIGN, 24});
    std::vector<std::string> env = {
        "DOS_DRIVE_C=" + target_, "DOS_DRIVE_A=" + sample::changer_drive(disks_, true),
        "COMSPEC=" + (root_ / "no-such-command").string(), "PATH=/usr/bin:/bin"};
    CapturedRun result = run_program_capture(INSTALL_PATH, {}, env, "1 1Y0   ", target_, 120);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("\nBad command or file name\n"), std::string::npos);
    EXPECT_TRUE(in_target("DESIGN/3DOBJECT/TABLE.APL"));
    EXPECT_FALSE(in_target("DESIGN/LIBRARY/3DOBJECT"));
}

TEST_F(InstallSample, RunsToTheEndWithinASmallStack) {
    build({sample::Edition::DESIGN, 24});
    // A stack limit far below the usual one, as some shells and services set:
    // the installer keeps its state off the stack and runs as it does
    // without the limit.
    std::vector<std::string> env = {"DOS_DRIVE_C=" + target_,
                                    "DOS_DRIVE_A=" + sample::changer_drive(disks_, true),
                                    "COMSPEC=" + comspec(), "PATH=/usr/bin:/bin"};
    CapturedRun result =
        run_program_capture("/bin/sh", {"-c", "ulimit -s 256 && exec \"$0\"", INSTALL_PATH}, env,
                            "1 1Y0   ", target_, 120);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    ASSERT_GE(result.out.size(), sizeof FINISHED - 1);
    EXPECT_EQ(result.out.substr(result.out.size() - (sizeof FINISHED - 1)), FINISHED);
    EXPECT_EQ(target("DESIGN.BAT"), launch_batch("MOUSE.COM /1", "DESIGN"));
    EXPECT_TRUE(in_target("DESIGN/3DOBJECT/TABLE.APL"));
}

TEST_F(InstallSample, DravelinListsWhatWasInstalled) {
    struct Case {
        sample::Distribution distribution;
        const char* keys;
        const char* directory;
        const char* edition_line;
        const char* listed;
    };
    const Case cases[] = {
        {{sample::Edition::DESIGN, 24},
         "1 1Y0   ",
         "DESIGN",
         "DESIGN VERSION",
         "CROWN.MGR   : Crown moldings                       (CROWN   ) "},
        {{sample::Edition::QV, 16},
         "Y1 1Y0    ",
         "QVEURO",
         "DETAIL VERSION",
         "PDSHAKER.DAT: Shaker door style                    (SHAKER  ) "},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.directory);
        fs::remove_all(target_);
        fs::create_directories(target_);
        build(one.distribution);
        ASSERT_EQ(install(one.keys).status, 0);
        std::string run_dir = target_ + "/" + one.directory;
        CapturedRun listing = run_program_capture(
            DRAVELIN_PATH, {}, {"DOS_DRIVE_C=" + target_, "PATH=/usr/bin:/bin"}, "", run_dir, 60);
        ASSERT_EQ(listing.status, 0) << listing.err;
        std::string report = read_file(run_dir + "/DRAVELIN.TXT");
        EXPECT_NE(report.find(std::string(one.edition_line) + "\r\n"), std::string::npos) << report;
        EXPECT_NE(report.find(std::string(one.listed) + "\r\n"), std::string::npos) << report;
        // The batch programs' objects and the handles of the 3-D object disks.
        EXPECT_NE(report.find("TABLE.APL   : Breakfast table"), std::string::npos);
        EXPECT_NE(report.find("KNOB2.AGH   : Round knob"), std::string::npos);
    }
}

}  // namespace
