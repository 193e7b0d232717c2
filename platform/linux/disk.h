// One disk of a drive, as the drive layer needs it: a tree of directories
// and files below root(). Paths are texts below the root joined with '/'
// ("<root>/QV/LIBRARY"), names as the disk spells them. Every call returns 0
// (or a count / position) or a negative DOS error code; DISK_GONE when the
// entry named is not there (any more), so that the caller can read its
// listing again. A read-only folder refuses the changes with ERR_ACCESS_DENIED;
// a disk image refuses every change with ERR_WRITE_PROTECTED,
// as a write-protected floppy does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/dos_api.h"
#include "platform/core/dos_names.h"

namespace dos {

constexpr int DISK_GONE = -1000;

// DISK_GONE as the programs see it.
inline int dos_error(int result) { return result == DISK_GONE ? ERR_FILE_NOT_FOUND : result; }

// Whether a disk's error says that a directory is there but cannot be read
// (for permission, an I/O error, a shortage of descriptors): never taken for
// a missing or an empty one.
inline bool cannot_be_read(int result) {
    return result == ERR_ACCESS_DENIED || result == ERR_READ_FAULT ||
           result == ERR_TOO_MANY_OPEN_FILES;
}

// What a directory search reports of an entry.
struct EntryStatus {
    bool directory = false;
    bool read_only = false;
    uint64_t size = 0;
    int64_t write_seconds = 0;  // last write, seconds since 1970
    bool hidden = false;        // the DOS hidden and system bits (a disk image's own)
    bool system = false;
};

// Which file on the host an entry is, however it was reached: a host
// folder's file by its device and inode; a disk image's by the image's and
// the entry's place in it.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    std::string place;
    bool operator==(const FileIdentity&) const = default;
};

// A visible entry of a directory: a DOS name in the disk's letter case,
// a file or a directory.
struct DirectoryEntry {
    char name[NAME_SIZE];
    bool directory;
    bool link = false;    // a symbolic link (directory: what it points at is one)
    bool hidden = false;  // found by searches that ask for hidden (system) entries only
    bool system = false;
};

struct DirectoryRead {
    // Asked: whether the change mark is wanted (a listing that may not be
    // kept needs none; a disk may give it anyway).
    bool stamp_wanted = true;
    std::vector<DirectoryEntry> entries;  // in the disk's order
    FileTime stamp{};                     // the directory's change mark when read
    bool stamp_known = true;              // false: stamp was not taken
    bool disk_order = false;              // searches keep the disk's order (else sorted)
    // Files and directories left out because their names are no DOS names
    // (their host names; the first few, and how many in all).
    std::vector<std::string> left_out;
    size_t left_out_count = 0;
    // 0, or the read error met after the entries (a directory damaged part
    // way: what lies before the damage is listed, a search ends with it).
    int ending = 0;
};

// How many left-out names a read keeps (it counts the others).
constexpr size_t LEFT_OUT_KEPT = 8;

// A directory held open while a search walks it: the status of its
// entries without walking the path again.
class OpenDirectory {
  public:
    virtual ~OpenDirectory() = default;
    virtual int status(EntryStatus* out) = 0;  // of the directory itself
    virtual int entry_status(const char* name, EntryStatus* out) = 0;
};

// An open file.
class DiskFile {
  public:
    virtual ~DiskFile() = default;
    // One transfer: the bytes moved (0 at the end), or an error.
    virtual long read_some(void* buffer, unsigned long count) = 0;
    // Whether a read that moves fewer bytes than asked has met the end (a
    // regular file of the host's), so that no read is made to find it.
    virtual bool short_read_is_end() const { return false; }
    virtual long write_some(const void* buffer, unsigned long count) = 0;
    virtual long seek(long offset, int origin) = 0;  // SeekOrigin; the new position
    virtual int sync() = 0;
    virtual int get_time(FileTime* time) = 0;
    virtual int set_time(const FileTime& time) = 0;
    virtual int close() = 0;  // the file is closed whatever the result
};

class Disk {
  public:
    virtual ~Disk() = default;
    virtual const std::string& root() const = 0;

    // The visible entries of a directory (ERR_ACCESS_DENIED when it exists
    // but cannot be read, or its read fails part way). keep, if given,
    // gets the directory held open (or null when that is not possible).
    virtual int read_directory(const std::string& directory, DirectoryRead* out,
                               std::unique_ptr<OpenDirectory>* keep) = 0;
    // The directory held open for the status of its entries, without
    // reading it (for a search over a listing still known to be true): 0,
    // or the error a read_directory would give.
    virtual int open_directory(const std::string& directory, std::unique_ptr<OpenDirectory>* keep) {
        DirectoryRead unused;
        return read_directory(directory, &unused, keep);
    }
    virtual int directory_stamp(const std::string& directory, FileTime* stamp) = 0;
    virtual int status(const std::string& path, EntryStatus* out) = 0;
    // Which file an existing entry is (see FileIdentity).
    virtual int identity(const std::string& path, FileIdentity* out) = 0;
    // An existing regular file, in an OpenMode.
    virtual int open_file(const std::string& path, int mode, std::unique_ptr<DiskFile>* out) = 0;
    virtual int free_space(FreeSpace* space) = 0;

    // Changes: only where the host's real path lies inside a drive, else
    // ERR_ACCESS_DENIED. A create replaces a symbolic link of its name by
    // a new file; an existing file is opened for writing through a link
    // only when the file lies inside a drive; a read-only file is neither
    // opened for writing, created over nor replaced by a rename.
    virtual int create_file(const std::string& path, std::unique_ptr<DiskFile>* out) = 0;
    virtual int remove_file(const std::string& path) = 0;
    virtual int rename(const std::string& from, const std::string& to) = 0;
    virtual int make_dir(const std::string& path) = 0;
    virtual int remove_dir(const std::string& path) = 0;  // an empty directory
    // The directory's entries to stable storage: 0 or a negative DOS error.
    virtual int sync_directory(const std::string& directory) = 0;
    // Gives the file the attribute bits `to` (it has `from`): ERR_INVALID_FUNCTION
    // when the disk cannot keep a bit that changes. A disk image refuses it.
    virtual int set_attributes(const std::string& path, unsigned from, unsigned to) {
        (void)path;
        (void)from;
        (void)to;
        return ERR_WRITE_PROTECTED;
    }
};

}  // namespace dos
