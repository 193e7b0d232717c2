// The built DRAVELIN under a hostile run directory: links at the names of
// its report and the viewer's index file pointing outside the drives, and a
// read-only report (also as the superuser). Each case asserts the status
// and what is on the disk afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/gtest/platform_test.h"
#include "tests/support/host_files.h"
#include "tests/support/sample_rundir.h"
#include "tests/support/test_platform.h"

namespace {

namespace fs = std::filesystem;

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class DravelinLinks : public TempDirTest {
  protected:
    DravelinLinks() : TempDirTest("dravelin_links") {}
    void SetUp() override {
        TempDirTest::SetUp();
        if (HasFatalFailure()) return;
        outside_ = root_ + "/outside";
        ASSERT_TRUE(write_file(outside_ + "/VICTIM.TXT", "outside"));
    }
    CapturedRun list(const std::string& dir, const std::string& keys) {
        std::vector<std::string> env{"DOS_DRIVE_C=" + dir, "DOS_MOUSE=off", "TERM=dumb",
                                     "PATH=/usr/bin:/bin"};
        return run_program_capture(DRAVELIN_PATH, {"DET"}, env, keys, dir, 60);
    }
    std::string victim() const { return read_file(outside_ + "/VICTIM.TXT"); }
    void link_outside(const std::string& at) {
        ASSERT_EQ(::symlink((outside_ + "/VICTIM.TXT").c_str(), at.c_str()), 0) << at;
    }

    std::string outside_;
};

TEST_F(DravelinLinks, TheListersFilesReplaceLinksAndKeepReadOnlyReports) {
    struct Case {
        const char* what;
        const char* link;  // a link to the outside file at this name, or null
        bool read_only_report;
        int status;
    };
    const Case cases[] = {
        {"REVIEW.$$$ linked outside", "REVIEW.$$$", false, 0},
        {"DRAVELIN.TXT linked outside", "DRAVELIN.TXT", false, 0},
        {"a read-only DRAVELIN.TXT", nullptr, true, 255},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        std::string dir = root_ + "/run";
        fs::remove_all(dir);
        ASSERT_TRUE(sample::build_sample_rundir(dir, sample::Edition::Detail));
        if (one.link != nullptr) link_outside(dir + "/" + one.link);
        if (one.read_only_report) {
            ASSERT_TRUE(write_file(dir + "/DRAVELIN.TXT", "old report"));
            ASSERT_EQ(::chmod((dir + "/DRAVELIN.TXT").c_str(), 0444), 0);
        }
        // Down once in the viewer, then Esc.
        CapturedRun run = list(dir, "\x1b[B\x1b");
        EXPECT_EQ(run.status, one.status) << run.out << run.err;
        EXPECT_EQ(victim(), "outside");
        EXPECT_FALSE(host_is_link(dir + "/REVIEW.$$$"));
        std::string report = read_file(dir + "/DRAVELIN.TXT");
        if (one.read_only_report) {
            EXPECT_EQ(report, "old report");
        } else {
            EXPECT_TRUE(host_is_regular(dir + "/DRAVELIN.TXT"));
            EXPECT_TRUE(ends_with(report, "End of list.\r\n"));
        }
    }
}

TEST_F(DravelinLinks, ALinkToAFolderIsNoCatalogFileOfTheReport) {
    std::string dir = root_ + "/run";
    ASSERT_TRUE(sample::build_sample_rundir(dir, sample::Edition::Detail));
    ASSERT_TRUE(make_host_dir(dir + "/FOLDER"));
    // Named as a molding file, and pointing at a folder of the drive.
    ASSERT_EQ(::symlink((dir + "/FOLDER").c_str(), (dir + "/DIRL.MGR").c_str()), 0);
    CapturedRun run = list(dir, "");
    EXPECT_EQ(run.status, 0) << run.err;
    std::string report = read_file(dir + "/DRAVELIN.TXT");
    ASSERT_NE(report.find("CROWN"), std::string::npos) << report;
    EXPECT_EQ(report.find("DIRL"), std::string::npos) << report;
    EXPECT_EQ(report.find("ERROR"), std::string::npos) << report;
}

}  // namespace
