// The built installer under faults of the machine: a file-size limit and
// closed standard descriptors. Every file on the target drive afterwards
// is whole (the distribution's, or the launch batch file as it should be,
// or the user's old one), no temporary file is left, and the status tells
// what happened.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/gtest/platform_test.h"
#include "tests/support/limited_run.h"
#include "tests/support/sample_distribution.h"
#include "tests/support/sanitizer_build.h"
#include "tests/support/test_platform.h"

namespace fs = std::filesystem;

namespace {

const char KEYS[] = "1 1Y0   ";  // the DESIGN edition into \DESIGN, inches
const char FINISHED[] = "Finished... PLEASE READ THE MANUAL";
const char NEW_BATCH[] = "CD \\\r\nMOUSE.COM /1\r\nCD \\DESIGN\r\nLT\r\nCD \\\r\n";
const char OLD_BATCH[] = "@ECHO the user's own batch file, kept whole\r\n";

// The project's own command processor, as a user names it in COMSPEC.
std::string comspec() { return QUORVEL_COMMAND_PATH; }

class InstallFaults : public TempDirTest {
  protected:
    InstallFaults() : TempDirTest("install_faults") {}
    void SetUp() override {
        TempDirTest::SetUp();
        if (HasFatalFailure()) return;
        target_ = root_ + "/c";
        fs::create_directories(target_);
        std::string error;
        ASSERT_TRUE(sample::build_sample_distribution(
            root_ + "/dist", {sample::Edition::DESIGN, 24}, &disks_, &error))
            << error;
        for (const auto& entry : fs::recursive_directory_iterator(root_ + "/dist"))
            if (entry.is_regular_file())
                dist_files_.emplace(entry.path().filename().string(), read_file(entry.path()));
    }
    LimitedRun install(const RunSetup& setup, const std::string& more_disks = "") {
        std::vector<std::string> env = {
            "DOS_DRIVE_C=" + target_,
            "DOS_DRIVE_A=" + sample::changer_drive(disks_, true) + more_disks,
            "COMSPEC=" + comspec(), "PATH=/usr/bin:/bin"};
        return run_limited(INSTALL_PATH, env, target_, setup);
    }
    // Every file on the target is whole: a file of the distribution, or the
    // launch batch file as expected. No temporary file, and no console text
    // in any file. Returns how many files there are.
    int expect_every_file_whole(const std::string& batch) {
        int files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(target_)) {
            if (!entry.is_regular_file()) continue;
            ++files;
            const std::string name = entry.path().filename().string();
            const std::string bytes = read_file(entry.path());
            EXPECT_NE(name, "TEMP.$$$") << entry.path();
            EXPECT_EQ(bytes.find("copying A:"), std::string::npos) << entry.path();
            if (name == "DESIGN.BAT") {
                EXPECT_EQ(bytes, batch);
                continue;
            }
            auto range = dist_files_.equal_range(name);
            bool whole = std::any_of(range.first, range.second,
                                     [&](const auto& file) { return file.second == bytes; });
            EXPECT_TRUE(whole) << entry.path() << " is no file of the distribution";
        }
        return files;
    }

    std::string target_;
    sample::DiskSet disks_;
    std::multimap<std::string, std::string> dist_files_;
};

TEST_F(InstallFaults, ClosedStandardDescriptorsTakeNoFile) {
    RunSetup plain;
    plain.keys = KEYS;
    LimitedRun reference = install(plain);
    ASSERT_EQ(reference.status, 0) << reference.out;
    int installed = expect_every_file_whole(NEW_BATCH);
    const std::vector<std::vector<int>> cases = {{1}, {2}, {1, 2}};
    for (const std::vector<int>& closed : cases) {
        SCOPED_TRACE(::testing::PrintToString(closed));
        fs::remove_all(target_);
        fs::create_directories(target_);
        RunSetup setup;
        setup.keys = KEYS;
        setup.closed = closed;
        LimitedRun r = install(setup);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(expect_every_file_whole(NEW_BATCH), installed);
        if (std::find(closed.begin(), closed.end(), 1) == closed.end()) {
            EXPECT_NE(r.out.find(FINISHED), std::string::npos);
        }
    }
}

TEST_F(InstallFaults, AFileSizeLimitIsAWriteError) {
    if (SANITIZER_BUILD) GTEST_SKIP() << SKIPPED_UNDER_SANITIZERS;
    struct Case {
        const char* what;
        rlim_t limit;
        bool old_batch;  // an old launch batch file, replaced on "1"
        int status;
        const char* message;
    };
    const Case cases[] = {
        // The mouse driver (14 bytes) is copied, the launch batch file
        // (42 bytes) is not written whole.
        {"new launch batch file", 30, false, 14, "\nUnable to create \\DESIGN.BAT\n"},
        {"old launch batch file", 30, true, 14, "\nUnable to create \\DESIGN.BAT\n"},
        // The launch batch file is written, then a copy of 136 bytes fails.
        {"copy", 100, false, 11, "\n\aError writing to file (DISK MAYBE FULL)\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(target_);
        fs::create_directories(target_);
        if (c.old_batch) {
            ASSERT_TRUE(write_file(target_ + "/DESIGN.BAT", OLD_BATCH));
        }
        RunSetup setup;
        setup.keys = c.old_batch ? "1 1Y01   " : KEYS;
        setup.prepare = [&c] {
            rlimit fsize{c.limit, c.limit};
            return setrlimit(RLIMIT_FSIZE, &fsize) == 0;
        };
        LimitedRun r = install(setup);
        // Not ended by SIGXFSZ (128 + 25).
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_TRUE(
            r.out.size() >= std::strlen(c.message) &&
            r.out.compare(r.out.size() - std::strlen(c.message), std::string::npos, c.message) == 0)
            << r.out;
        expect_every_file_whole(c.old_batch ? OLD_BATCH : NEW_BATCH);
        EXPECT_TRUE(fs::exists(target_ + "/MOUSE.COM"));
        EXPECT_EQ(fs::exists(target_ + "/DESIGN.BAT"), c.old_batch || c.status != 14);
    }
}

TEST_F(InstallFaults, ASmallDescriptorLimitInstallsOrNamesTheShortage) {
    if (SANITIZER_BUILD) GTEST_SKIP() << SKIPPED_UNDER_SANITIZERS;
    // Empty disks after the set: the changer looks through them all, and
    // holds no directory open for each.
    std::string more_disks;
    for (int k = 0; k < 12; ++k) {
        std::string disk = root_ + "/spare" + std::to_string(k);
        fs::create_directories(disk);
        more_disks += ":" + disk;
    }
    for (rlim_t limit = 5; limit <= 8; ++limit) {
        SCOPED_TRACE("ulimit -n " + std::to_string(limit));
        fs::remove_all(target_);
        fs::create_directories(target_);
        RunSetup setup;
        setup.keys = KEYS;
        setup.prepare = [limit] {
            // Only the three standard descriptors, whatever the test
            // runner left open.
            for (int fd = 3; fd < 1024; ++fd) ::close(fd);
            rlimit files{limit, limit};
            return setrlimit(RLIMIT_NOFILE, &files) == 0;
        };
        LimitedRun r = install(setup, more_disks);
        // Three standard descriptors, the source, the target's directory and
        // the new file: a copy needs six. Below that the shortage is named,
        // never taken for a missing file.
        if (limit >= 6) {
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            EXPECT_NE(r.out.find(FINISHED), std::string::npos);
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.status, 0);
            EXPECT_NE(r.err.find(": Too many open files\n"), std::string::npos) << r.err;
        }
        EXPECT_NE(r.status, 2) << r.err;  // no missing disk list
        EXPECT_NE(r.status, 8) << r.err;  // no mouse set-up given up
        EXPECT_EQ(r.err.find("not found"), std::string::npos) << r.err;
        expect_every_file_whole(NEW_BATCH);
    }
}

}  // namespace
