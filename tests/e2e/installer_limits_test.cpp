// The built installer under resource limits: a whole installation on a
// 128 KiB stack, and its start-up under address-space limits from below the
// point where the system's loader can start it up to plenty: at each limit
// it either never started (the loader's own message), or said
// "quorvel-install: out of memory" with status 6, or ran its start-up in
// its usual order; it never aborts or dumps core.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/limits_fixture.h"
#include "tests/support/sample_distribution.h"

namespace fs = std::filesystem;

namespace limits_test {
namespace {

const char FINISHED[] = "\n\nFinished... PLEASE READ THE MANUAL\n";
const char BANNER[] = "installation program\n";
const char MEMORY_ADVICE[] = "***  YOU NEED MORE FREE MEMORY!!  ***";
const char HARD_DISK_ADVICE[] = "requires a HARD DISK!!";

class InstallerLimits : public ResourceLimits {
  protected:
    void build_design(sample::DiskSet* disks) {
        std::string error;
        ASSERT_TRUE(sample::build_sample_distribution(root_ + "/dist",
                                                      {sample::Edition::DESIGN, 24}, disks, &error))
            << error;
    }
};

TEST_F(InstallerLimits, RunsAWholeInstallationOnA128KiBStack) {
    sample::DiskSet disks;
    build_design(&disks);
    if (HasFatalFailure()) return;
    std::string target = root_ + "/c";
    put_host_dir(target);
    CapturedRun result =
        run(INSTALL_PATH, "--stack=131072",
            {"DOS_DRIVE_C=" + target, "DOS_DRIVE_A=" + sample::changer_drive(disks, true)},
            "1 1Y0   ", target);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(ends_with(result.out, FINISHED));
    EXPECT_TRUE(host_exists(target + "/DESIGN/LT.EXE"));
    EXPECT_TRUE(host_exists(target + "/DESIGN/LIBRARY/3DOBJECT/CHAIR.APL"));
    EXPECT_EQ(read_file(target + "/DESIGN.BAT"),
              "CD \\\r\nMOUSE.COM /1\r\nCD \\DESIGN\r\nLT\r\nCD \\\r\n");
}

// The installer's start-up under address-space limits: drive B: current
// (the hard-disk advice, status 0) and no DISKLIST on the source drive (a
// silent 2), each in its order: the banner always before any advice.
TEST_F(InstallerLimits, StartUpKeepsItsOrderUnderAddressSpaceLimits) {
    sample::DiskSet disks;
    build_design(&disks);
    if (HasFatalFailure()) return;
    std::string drive_b = root_ + "/b";
    std::string empty = root_ + "/empty";
    std::string drive_c = root_ + "/c";
    put_host_dir(drive_b);
    put_host_dir(empty);
    put_host_dir(drive_c);
    struct Case {
        const char* title;
        std::vector<std::string> env;
        std::string cwd;
        int status;
        const char* advice;  // nullptr: nothing on the console
    };
    const Case cases[] = {
        {"drive B: current",
         {"DOS_DRIVE_A=" + disks.disks[0], "DOS_DRIVE_B=" + drive_b},
         drive_b,
         0,
         HARD_DISK_ADVICE},
        {"no DISKLIST", {"DOS_DRIVE_A=" + empty, "DOS_DRIVE_C=" + drive_c}, drive_c, 2, nullptr},
    };
    for (const Case& one : cases) {
        bool refused = false;
        bool ran = false;
        for (long limit = 2500 * 1024L; limit <= 9000 * 1024L; limit += 100 * 1024L) {
            SCOPED_TRACE(std::string(one.title) + " --as=" + std::to_string(limit));
            CapturedRun result =
                run(INSTALL_PATH, "--as=" + std::to_string(limit), one.env, "", one.cwd);
            if (never_started(result)) {
                refused = true;
                continue;
            }
            if (result.status == 6 && result.err == "quorvel-install: out of memory\n") {
                EXPECT_EQ(result.out, "");
                continue;
            }
            ran = true;
            EXPECT_EQ(result.status, one.status) << result.out << result.err;
            EXPECT_EQ(result.out.find(MEMORY_ADVICE), std::string::npos) << result.out;
            if (one.advice == nullptr) {
                EXPECT_EQ(result.out, "");
            } else {
                size_t banner = result.out.find(BANNER);
                ASSERT_NE(banner, std::string::npos) << result.out;
                EXPECT_GT(result.out.find(one.advice), banner) << result.out;
            }
        }
        EXPECT_TRUE(refused) << one.title;
        EXPECT_TRUE(ran) << one.title;
    }
}

// A whole installation at each address-space limit: the run either ends
// whole or, short of memory, with the memory advice after the banner.
TEST_F(InstallerLimits, InstallationEndsWholeOrWithTheAdviceUnderAddressSpaceLimits) {
    sample::DiskSet disks;
    build_design(&disks);
    if (HasFatalFailure()) return;
    bool finished = false;
    for (long limit = 6000 * 1024L; limit <= 9000 * 1024L; limit += 250 * 1024L) {
        SCOPED_TRACE("--as=" + std::to_string(limit));
        std::string target = root_ + "/c" + std::to_string(limit);
        put_host_dir(target);
        CapturedRun result =
            run(INSTALL_PATH, "--as=" + std::to_string(limit),
                {"DOS_DRIVE_C=" + target, "DOS_DRIVE_A=" + sample::changer_drive(disks, true)},
                "1 1Y0   ", target);
        if (never_started(result)) continue;
        if (result.status == 6 && !result.err.empty()) {
            EXPECT_EQ(result.err, "quorvel-install: out of memory\n");
            EXPECT_EQ(result.out, "");
            continue;
        }
        if (result.status == 6) {
            size_t banner = result.out.find(BANNER);
            ASSERT_NE(banner, std::string::npos) << result.out;
            EXPECT_GT(result.out.find(MEMORY_ADVICE), banner);
            continue;
        }
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_TRUE(ends_with(result.out, FINISHED));
        EXPECT_TRUE(host_exists(target + "/DESIGN/LT.EXE"));
        finished = true;
    }
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace limits_test
