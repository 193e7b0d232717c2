// Removing a directory of the drive layer.
#include <errno.h>
#include <unistd.h>

#include "platform/linux/host_drives.h"

namespace dos {

int HostDrives::remove_dir(const char* path) {
    Resolved where;
    int result = resolve(path, true, &where);
    if (result < 0) return result;
    if (where.leaf.empty()) return ERR_ACCESS_DENIED;  // a root or a path ending in '\'
    if (!where.leaf_valid) return ERR_PATH_NOT_FOUND;
    Entry entry;
    if (!lookup(where.drive, where.host_directory, where.leaf_upper, &entry) || !entry.directory)
        return ERR_PATH_NOT_FOUND;
    std::vector<std::string> names = where.directories;
    names.emplace_back(entry.host_name);
    if (names == drives_[where.drive].current) return ERR_ACCESS_DENIED;
    std::string host = host_of(where.drive, names);
    if (::rmdir(host.c_str()) != 0) {
        int error = errno;
        drop_caches();
        return error == ENOENT || error == ENOTDIR ? ERR_PATH_NOT_FOUND : ERR_ACCESS_DENIED;
    }
    drop_caches();
    return 0;
}

}  // namespace dos
