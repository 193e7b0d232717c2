// What the programs ask of the host besides files and the console, as free
// functions: the local date, free memory and child processes.
#pragma once

#include <cstdint>
#include <ctime>

void host_local_time(std::tm* out);
// Milliseconds of a clock that only goes forward (for waits with a limit).
int64_t host_clock_ms();
// Memory still obtainable by the process, in bytes.
uint64_t host_available_memory();
// Runs program with its arguments (no shell) in host_directory; returns its
// exit status, or -1 when it cannot be started. The console stays as it is:
// see con_suspend() and con_resume().
int host_run_program(const char* program, const char* const* arguments, const char* host_directory);
