// The built DRAVELIN under faults of the machine: a file-size limit, a full
// disk and closed standard descriptors. What is on disk afterwards and the
// status are checked against a run without the fault.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/gtest/platform_test.h"
#include "tests/support/limited_run.h"
#include "tests/support/sample_rundir.h"
#include "tests/support/sanitizer_build.h"
#include "tests/support/test_platform.h"

namespace {

namespace fs = std::filesystem;

const char UNABLE[] = "Unable to write DRAVELIN.TXT.\n";
const char CLOSING[] = "The file you just saw is DRAVELIN.TXT";

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class DravelinFaults : public TempDirTest {
  protected:
    DravelinFaults() : TempDirTest("dravelin_faults") {}
    void SetUp() override {
        TempDirTest::SetUp();
        if (HasFatalFailure()) return;
        run_dir_ = root_ + "/run";
        ASSERT_TRUE(sample::build_sample_rundir(run_dir_, sample::Edition::Both));
    }
    // DRAVELIN in dir (drive C:), listing the sample run directory on D:.
    // With dbdir "C:\NOWHERE" the list fails, and the console says so
    // while the report is open.
    LimitedRun run(const std::string& dir, const RunSetup& setup,
                   const std::string& dbdir = "D:\\") {
        std::vector<std::string> env{"DOS_DRIVE_C=" + dir, "DOS_DRIVE_D=" + run_dir_,
                                     "DBDIR=" + dbdir,     "DOS_MOUSE=off",
                                     "TERM=dumb",          "PATH=/usr/bin:/bin"};
        return run_limited(DRAVELIN_PATH, env, dir, setup);
    }
    // The report of a run without a fault.
    std::string whole_report(const std::string& dbdir = "D:\\") {
        std::string dir = root_ + "/plain";
        fs::create_directories(dir);
        LimitedRun plain = run(dir, RunSetup{}, dbdir);
        EXPECT_EQ(plain.status, 0) << plain.err;
        std::string report = read_file(dir + "/DRAVELIN.TXT");
        EXPECT_TRUE(ends_with(report, dbdir == "D:\\" ? "End of list.\r\n" : "Error!\r\n"));
        return report;
    }

    std::string run_dir_;
};

TEST_F(DravelinFaults, AFileSizeLimitIsAWriteErrorOfTheReport) {
    if (SANITIZER_BUILD) GTEST_SKIP() << SKIPPED_UNDER_SANITIZERS;
    const std::string whole = whole_report();
    ASSERT_GT(whole.size(), 3000u);
    const std::string dir = root_ + "/limited";
    fs::create_directories(dir);
    for (rlim_t limit : {rlim_t{0}, rlim_t{1000}, rlim_t{whole.size() - 1}}) {
        SCOPED_TRACE(limit);
        RunSetup setup;
        setup.prepare = [limit] {
            rlimit fsize{limit, limit};
            return setrlimit(RLIMIT_FSIZE, &fsize) == 0;
        };
        LimitedRun limited = run(dir, setup);
        // Not ended by SIGXFSZ (128 + 25): the limit is a failed write.
        EXPECT_EQ(limited.status, 255) << limited.err;
        EXPECT_TRUE(ends_with(limited.out, UNABLE)) << limited.out;
        EXPECT_EQ(limited.out.find(CLOSING), std::string::npos);
        EXPECT_EQ(limited.out.find("Please Stand By"), std::string::npos);
        // On disk: the report up to the limit, and no index file.
        EXPECT_EQ(read_file(dir + "/DRAVELIN.TXT"), whole.substr(0, limit));
        EXPECT_FALSE(fs::exists(dir + "/REVIEW.$$$"));
    }
}

TEST_F(DravelinFaults, AFullDiskIsAWriteErrorOfTheReport) {
    const std::string whole = whole_report();
    const std::string dir = root_ + "/full";
    const std::string copy = root_ + "/report.copy";
    fs::create_directories(dir);
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        // A private small file system over C:, filled up, gone with the
        // child; the report it holds afterwards is copied out.
        if (unshare(CLONE_NEWNS) != 0) _exit(95);
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(95);
        if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) _exit(95);
        int fill = open((dir + "/FILL").c_str(), O_WRONLY | O_CREAT, 0644);
        const std::string block(4096, 'f');
        while (write(fill, block.data(), block.size()) > 0) {
        }
        close(fill);
        LimitedRun full = run(dir, RunSetup{});
        bool told = ends_with(full.out, UNABLE) && full.out.find(CLOSING) == std::string::npos;
        if (!write_file(copy, read_file(dir + "/DRAVELIN.TXT"))) _exit(96);
        if (fs::exists(dir + "/REVIEW.$$$")) _exit(97);
        _exit(told ? full.status : 98);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 95) GTEST_SKIP() << "no private small file system on this machine";
    EXPECT_EQ(WEXITSTATUS(status), 255);
    // The disk had no room for any of it, where a disk with room takes it
    // whole.
    EXPECT_EQ(read_file(copy), "");
    EXPECT_GT(whole.size(), 0u);
}

TEST_F(DravelinFaults, ClosedStandardDescriptorsTakeNoFile) {
    const std::string dir = root_ + "/closed";
    fs::create_directories(dir);
    const std::vector<std::vector<int>> cases = {{1}, {0}, {2}, {1, 2}, {0, 1, 2}};
    for (const std::string dbdir : {"D:\\", "C:\\NOWHERE"}) {
        const std::string whole = whole_report(dbdir);
        for (const std::vector<int>& closed : cases) {
            SCOPED_TRACE(dbdir + " " + ::testing::PrintToString(closed));
            fs::remove(dir + "/DRAVELIN.TXT");
            RunSetup setup;
            setup.closed = closed;
            LimitedRun r = run(dir, setup, dbdir);
            EXPECT_EQ(r.status, 0) << r.err;
            // The report holds the report alone, not the console's text.
            EXPECT_EQ(read_file(dir + "/DRAVELIN.TXT"), whole);
            EXPECT_FALSE(fs::exists(dir + "/REVIEW.$$$"));
            if (std::find(closed.begin(), closed.end(), 1) == closed.end()) {
                EXPECT_NE(r.out.find(CLOSING), std::string::npos);
            }
        }
    }
}

}  // namespace
