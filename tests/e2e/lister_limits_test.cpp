// DRAVELIN under resource limits: its whole course on a 128 KiB stack, and
// address-space and data-size limits from below the point where the
// system's loader can start it up to plenty. At each limit it either never
// started (the loader's own message), or said "dravelin: out of memory"
// with status 255, or ran whole; it never aborts or dumps core.
#include <functional>
#include <string>

#include "tests/e2e/limits_fixture.h"
#include "tests/support/sample_rundir.h"

namespace limits_test {
namespace {

const char CLOSING_TEXT[] = "The file you just saw is DRAVELIN.TXT";

class ListerLimits : public ResourceLimits {
  protected:
    std::string make_rundir() {
        std::string dir = root_ + "/run";
        EXPECT_TRUE(sample::build_sample_rundir(dir, sample::Edition::Design));
        return dir;
    }
    CapturedRun run_lister(const std::string& dir, const std::string& limit) {
        return run(DRAVELIN_PATH, limit, {"DOS_DRIVE_C=" + dir}, "", dir);
    }
    void expect_ran_whole(const CapturedRun& result, const std::string& dir) {
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find(CLOSING_TEXT), std::string::npos) << result.out;
        std::string report = read_file(dir + "/DRAVELIN.TXT");
        EXPECT_TRUE(ends_with(report, "End of list.\n") || ends_with(report, "End of list.\r\n"))
            << report.substr(report.size() > 80 ? report.size() - 80 : 0);
        EXPECT_FALSE(host_exists(dir + "/REVIEW.$$$"));
    }

    // One limit after another from low up to high bytes: what the lister
    // did at each, and that the sweep met both ends (the loader refusing,
    // the whole run).
    void sweep(const std::string& option, long low, long high, long step) {
        std::string dir = make_rundir();
        bool refused = false;
        bool whole = false;
        for (long limit = low; limit <= high; limit += step) {
            SCOPED_TRACE(option + std::to_string(limit));
            CapturedRun result = run_lister(dir, option + std::to_string(limit));
            if (never_started(result)) {
                refused = true;
                continue;
            }
            if (result.status == 255 && result.err == "dravelin: out of memory\n") {
                EXPECT_EQ(result.out, "");
                continue;
            }
            expect_ran_whole(result, dir);
            whole = true;
        }
        EXPECT_TRUE(refused) << "the lowest limit should be below what the loader needs";
        EXPECT_TRUE(whole) << "the highest limit should let the program run";
    }
};

TEST_F(ListerLimits, RunsItsWholeCourseOnA128KiBStack) {
    std::string dir = make_rundir();
    expect_ran_whole(run_lister(dir, "--stack=131072"), dir);
}

TEST_F(ListerLimits, AddressSpaceLimitsNeverAbort) {
    sweep("--as=", 2500 * 1024L, 9000 * 1024L, 100 * 1024L);
}

TEST_F(ListerLimits, DataLimitsNeverAbort) {
    // Below about 200 KiB the system's loader itself cannot map the
    // libraries' data (or dies of it): no run of the program at all.
    sweep("--data=", 200 * 1024L, 2000 * 1024L, 50 * 1024L);
}

}  // namespace
}  // namespace limits_test
