// A host directory as a disk. Host entries that are no DOS name, that are
// neither files nor directories or that are the root of another drive are
// invisible.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/disk.h"
#include "platform/linux/host_disk_context.h"

namespace dos {

std::unique_ptr<Disk> make_host_directory_disk(const std::string& root, int drive,
                                               std::shared_ptr<const HostDiskContext> context);

}  // namespace dos
