// A file or block device holding a FAT12/FAT16 file system (a floppy image
// as dd makes it, /dev/fd0, a USB floppy) as a disk: read-only, like a
// write-protected floppy. Searches return the entries in the directory's
// own order; names, attributes, times and sizes are the entries'. Damage
// in the image is a read error for the call that meets it. A swapped disk
// (another image at the path, the image written over in place, another
// medium in the device) is read afresh: at every open and status by the
// image's stat (its change time included), and for a device at every open,
// and for any disk when a directory is read, by a digest of the boot
// sector, the first FAT and the root directory. Files open on the old disk
// then fail their reads (an invalid disk change).
#pragma once

#include <memory>
#include <string>

#include "platform/linux/disk.h"

namespace dos {

enum class DiskKind {
    MISSING,  // nothing there (or it cannot be looked at)
    NONE,     // a file, but no disk: no FAT boot sector, or neither file nor folder
    FOLDER,
    IMAGE,  // a FAT12/FAT16 image, or a block device with or without a medium
};

// What a path of a drive's list is, by its boot sector, not its name.
DiskKind disk_kind(const std::string& path);

std::unique_ptr<Disk> make_image_disk(const std::string& path);

// The seconds since 1970 of a DOS date and time word, read as local time
// (DOS keeps local time). Fields out of range are brought into range.
int64_t dos_local_seconds(uint16_t date, uint16_t time);

}  // namespace dos
