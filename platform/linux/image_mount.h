// One disk image as it was when opened: the host file (or device) held
// open, what stat said of it, its first sector, a digest of its boot
// sector, first FAT and root directory, and the FAT volume read from it. A
// mount stays as it is; a disk swapped at the path is a new mount. Files
// opened on the old one go on reading the old one while it is still there
// (another file renamed over the path); once it was written over in place
// or its medium changed, their reads fail (DOS's "invalid disk change"):
// they never return the new disk's bytes.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/fat_image.h"

namespace dos {

struct ImageMount {
    ImageMount() = default;
    ~ImageMount();
    ImageMount(const ImageMount&) = delete;
    ImageMount& operator=(const ImageMount&) = delete;

    int fd = -1;
    bool device = false;
    dev_t host_device = 0;  // the identity of the image file when opened
    ino_t inode = 0;
    int64_t size = 0;
    int64_t mtime_seconds = 0;
    int32_t mtime_nanoseconds = 0;
    int64_t ctime_seconds = 0;  // the change time: every write and utime moves it
    int32_t ctime_nanoseconds = 0;
    bool floppy = false;  // a floppy drive, which keeps a disk-change status
    uint8_t boot[512] = {};
    uint64_t digest = 0;         // of the boot sector, the first FAT and the root directory
    bool swapped = false;        // another disk was found in its place (same file or device)
    int opened = fat::IO_ERROR;  // open_volume's result
    fat::Volume volume;
    // The entries of directories read whole (by first cluster, then by
    // name; of equal names the first in the directory), so that opening
    // file after file of one directory does not walk it each time. A mount
    // never changes, so they stay true while it lives.
    std::unordered_map<uint32_t, std::unordered_map<std::string, fat::Entry>> directories;
    size_t directory_entries = 0;  // kept in directories, bounded
};

// Opens the image at path (never null; opened says whether it is usable).
std::shared_ptr<ImageMount> mount_image(const std::string& path);

// How closely mount_current looks.
enum class MountCheck {
    STAT,  // the same file, its size and times unchanged (a regular file:
           // its change time moves with every write, so this is enough)
    OPEN,  // as STAT, and for a device the digest read again and compared
    MISS,  // as STAT, and the digest read again and compared for any disk
};

// Whether the mount still shows what is at the path.
bool mount_current(const ImageMount& mount, const std::string& path, MountCheck check);

// Whether a file opened on the mount may still read through it: the image
// not written over (its change time), a floppy's disk-change status clear.
// Cheap: no read of the disk.
bool mount_unchanged(const ImageMount& mount);

// Reads the first bytes of a file: the count read, or -1.
long read_head(int fd, uint8_t* buffer, unsigned long count);

}  // namespace dos
