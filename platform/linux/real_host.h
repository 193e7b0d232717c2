// The host itself: its environment, local time, free memory, child
// processes and exit.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/api/host_api.h"

namespace host {

std::unique_ptr<HostApi> make_real_host();

// The memory still obtainable by a process: the host's available memory,
// bounded by the headroom under the address-space and data-size limits
// (limit_* = 0 when not set, used_* the process's current sizes).
uint64_t obtainable_memory(uint64_t host_available, uint64_t limit_address_space,
                           uint64_t used_address_space, uint64_t limit_data, uint64_t used_data);

}  // namespace host
