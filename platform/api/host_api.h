// What the programs need from the host besides files and the console: the
// environment, the local date, free memory, child processes and exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace host {

class HostApi {
  public:
    virtual ~HostApi() = default;
    virtual const char* get_env(const char* name) = 0;  // nullptr when not set
    virtual void local_time(std::tm* out) = 0;
    // A clock that only goes forward, in milliseconds from some start (for
    // waits with a time limit).
    virtual int64_t clock_ms() = 0;
    // Memory still obtainable by the process, in bytes.
    virtual uint64_t available_memory() = 0;
    // Runs program with its arguments (no shell) in host_directory; returns
    // its exit status, or -1 when it cannot be started.
    virtual int run_program(const char* program, const char* const* arguments,
                            const char* host_directory) = 0;
    // As run_program, with the child's environment changed by settings
    // ("NAME=value" texts, nullptr-terminated; nullptr for none).
    virtual int run_program_with_env(const char* program, const char* const* arguments,
                                     const char* host_directory, const char* const* settings) {
        (void)settings;
        return run_program(program, arguments, host_directory);
    }
    // Ends the program with the status (the terminal is restored first).
    [[noreturn]] virtual void exit_program(int status) = 0;
};

}  // namespace host
