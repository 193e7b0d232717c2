// What a drive layer is made with beyond the environment and the current
// host directory: for now the hooks by which a test steers and watches it.
#pragma once

#include <string>
#include <vector>

#include "platform/api/dos_api.h"

namespace dos {

constexpr int DRIVE_COUNT = 26;

// Owned by the test; it must outlive the layer.
struct DriveTestHooks {
    // Set by the test at any time: a drive's four free-space values, given
    // instead of the host file system's.
    bool space_given[DRIVE_COUNT] = {};
    FreeSpace space[DRIVE_COUNT] = {};

    // Kept up by the layer.
    long listing_reads = 0;               // directory listings read from the disks
    int current_disk[DRIVE_COUNT] = {};   // the disk in the drive (0 = first); -1 when unmapped
    std::string drive_root[DRIVE_COUNT];  // root of the disk in the drive; "" when unmapped
};

struct HostDrivesOptions {
    DriveTestHooks* test = nullptr;
    // When given, the start's warnings about the settings are added here,
    // one line each, also when the start fails.
    std::vector<std::string>* warnings = nullptr;
};

}  // namespace dos
