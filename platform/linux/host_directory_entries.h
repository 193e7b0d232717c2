// The host's side of a directory disk's entries: the status of an entry as
// the drive layer reports it, a directory held open for its entries' status,
// and what a host error while a directory is read means for the disk.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "platform/linux/disk.h"
#include "platform/linux/host_disk_context.h"

namespace dos {

// An entry's modification time.
FileTime stamp_of(const struct stat& st);
// The status of an entry of the host's stat.
void fill_status(const HostDiskContext& context, const struct stat& st, EntryStatus* out);
// fd, a directory, held open for its own status and its entries'; closed
// with the record.
std::unique_ptr<OpenDirectory> make_host_open_directory(
    int fd, std::shared_ptr<const HostDiskContext> context);

// Whether the host error of a look at an entry means only that the entry
// leads nowhere the user may go (gone, a dangling link, a loop of links, a
// link into a directory closed to the user): such an entry is invisible.
// Any other error (an I/O error) is a failure of the directory's read.
bool leads_nowhere(int host_error);
// Whether an entry of the directory fd is a file or a directory (following
// a link).
bool file_or_directory(int fd, const dirent64& entry);
// The disk's error for a directory that exists but cannot be read: never a
// missing or an empty one. Access denied when the host refuses it for
// permission, too many open files for a shortage of descriptors, a read
// fault for an I/O error and any other failure; DISK_GONE or path not found
// when it is not there (after all) or no directory.
int unreadable_directory(int host_error);

}  // namespace dos
