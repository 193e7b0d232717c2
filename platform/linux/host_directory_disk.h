// A host directory as a disk. Host entries that are no DOS name, that are
// neither files nor directories or that are the root of another drive are
// invisible.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/disk.h"

namespace dos {

// What the host directory disks of one drive layer share: the roots of
// every drive (to hide them in the listings of the others) and the
// process's user and groups (for the read-only bit).
class HostDiskContext;

// roots[d]: the host roots of the disks of drive d.
std::shared_ptr<const HostDiskContext> make_host_disk_context(
    const std::vector<std::vector<std::string>>& roots);

std::unique_ptr<Disk> make_host_directory_disk(const std::string& root, int drive,
                                               std::shared_ptr<const HostDiskContext> context);

// The host path with its symbolic links resolved; path itself when that fails.
std::string canonical(const std::string& path);
// path (made absolute against base) as the host resolves it: its links
// followed and each ".." taken from where the links lead. When it does not
// exist, the absolute path with "." and ".." taken away in text.
std::string real_path(const std::string& path, const std::string& base);

}  // namespace dos
