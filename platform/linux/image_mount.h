// One disk image as it was when opened: the host file (or device) held
// open, what stat said of it, its first sector and the FAT volume read
// from it. A mount stays as it is; a disk swapped at the path is a new
// mount, and files opened on the old one go on reading the old one.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>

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
    uint8_t boot[512] = {};
    int opened = fat::IO_ERROR;  // open_volume's result
    fat::Volume volume;
};

// Opens the image at path (never null; opened says whether it is usable).
std::shared_ptr<ImageMount> mount_image(const std::string& path);

// Whether the mount still shows what is at the path: the same file,
// unchanged. read_boot: the first sector is read again and compared too
// (a device's medium may have been swapped).
bool mount_current(const ImageMount& mount, const std::string& path, bool read_boot);

// Reads the first bytes of a file: the count read, or -1.
long read_head(int fd, uint8_t* buffer, unsigned long count);

}  // namespace dos
