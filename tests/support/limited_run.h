// Runs a built program as a child under a fault the test sets up in the
// child before the exec: resource limits, closed standard descriptors, a
// private mount. Standard input, output and error are pipes, so that no
// file-size limit applies to them.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct LimitedRun {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

struct RunSetup {
    std::string keys;  // standard input, then its end
    // Runs in the child before the exec; false ends the child with status
    // SETUP_FAILED instead.
    std::function<bool()> prepare;
    std::vector<int> closed;  // descriptors closed just before the exec
    int timeout_seconds = 120;
};

constexpr int SETUP_FAILED = 120;

LimitedRun run_limited(const std::string& program, const std::vector<std::string>& env,
                       const std::string& cwd, const RunSetup& setup);
