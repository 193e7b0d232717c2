// Test backend of the host: a private environment, a fixed local date, a
// given amount of free memory, recorded child processes, and an exit that
// unwinds to the test as a ProgramExit.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/api/host_api.h"

namespace host {

// Thrown by FakeHost::exit_program; only tests catch it.
struct ProgramExit {
    int status;
};

class FakeHost : public HostApi {
  public:
    FakeHost();
    const char* get_env(const char* name) override;
    void local_time(std::tm* out) override { *out = time_; }
    int64_t clock_ms() override { return clock_ms_; }
    uint64_t available_memory() override { return memory_; }
    int run_program(const char* program, const char* const* arguments,
                    const char* host_directory) override;
    [[noreturn]] void exit_program(int status) override { throw ProgramExit{status}; }

    void set_env(const std::string& name, const std::string& value) { env_[name] = value; }
    void unset_env(const std::string& name) { env_.erase(name); }
    void set_date(int year, int month /*1..12*/, int day);
    void set_memory(uint64_t bytes) { memory_ = bytes; }
    // The clock stands still until a test moves it (or the memory console's
    // waits do, see TestPlatform).
    void advance_clock(int64_t ms) { clock_ms_ += ms; }

    struct Run {
        std::string program;
        std::vector<std::string> arguments;
        std::string directory;
    };
    const std::vector<Run>& runs() const { return runs_; }
    void set_run_result(int status) { run_result_ = status; }

  private:
    std::map<std::string, std::string> env_;
    std::tm time_{};
    uint64_t memory_ = 64ull << 20;
    int64_t clock_ms_ = 0;
    std::vector<Run> runs_;
    int run_result_ = 0;
};

}  // namespace host
