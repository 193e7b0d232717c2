#include "platform/clib/host_calls.h"

#include "platform/api/platform.h"

void host_local_time(std::tm* out) { g_platform->host->local_time(out); }

int64_t host_clock_ms() { return g_platform->host->clock_ms(); }

uint64_t host_available_memory() { return g_platform->host->available_memory(); }

int host_run_program(const char* program, const char* const* arguments,
                     const char* host_directory) {
    return g_platform->host->run_program(program, arguments, host_directory);
}
