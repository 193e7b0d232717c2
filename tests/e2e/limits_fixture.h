// The built programs under the process's resource limits (through
// prlimit(1)): what a run at a limit may end in, and the fixture both
// programs' cases share.
//
// The sanitizers reserve far more address space than any of these limits
// and run badly on a small stack, so the sanitizer build skips these cases.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gtest/platform_test.h"
#include "tests/support/host_files.h"
#include "tests/support/test_platform.h"
#include "tests/support/under_sanitizer.h"

namespace limits_test {

constexpr char PRLIMIT[] = "/usr/bin/prlimit";
constexpr char SANITIZER_REASON[] =
    "the sanitizers cannot run under address-space or data limits or on a 128 KiB stack";

inline bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The loader (or the exec) could not start the program at this limit.
inline bool never_started(const CapturedRun& run) {
    return run.status == 127 && run.out.empty() &&
           (run.err.find("error while loading shared libraries") != std::string::npos ||
            run.err.find("cannot allocate TLS") != std::string::npos);
}

class ResourceLimits : public ::testing::Test {
  protected:
    void SetUp() override {
#ifdef UNDER_SANITIZER
        GTEST_SKIP() << SANITIZER_REASON;
#endif
        if (!host_exists(PRLIMIT)) GTEST_SKIP() << "no prlimit(1) on this machine";
        root_ = make_temp_dir("resource_limits");
        ASSERT_FALSE(root_.empty());
    }
    void TearDown() override {
        if (!root_.empty()) remove_host_tree(root_);
    }

    // Runs the program under prlimit with one limit ("--as=6000000").
    CapturedRun run(const std::string& program, const std::string& limit,
                    const std::vector<std::string>& env, const std::string& keys,
                    const std::string& cwd) {
        std::vector<std::string> full_env = env;
        full_env.push_back("PATH=/usr/bin:/bin");
        return run_program_capture(PRLIMIT, {limit, "--", program}, full_env, keys, cwd, 120);
    }

    std::string root_;
};

}  // namespace limits_test
