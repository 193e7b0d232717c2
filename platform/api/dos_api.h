// The DOS file, directory and drive services, as the programs see them.
// Paths are DOS paths ("C:\QV\LIBRARY\MANUFACT.DAT", "LIBRARY\X.APL",
// "A:DISKLIST"); a forward slash counts as a backslash. Every call returns a
// small signed result: 0 (or a count / handle / position) on success, a
// negative DOS error code on failure.
#pragma once

#include <cstddef>
#include <cstdint>

// A drive layer on the host implements dos::HostPathsApi as well.
#include "common/sizes.h"
#include "platform/api/host_paths_api.h"

namespace dos {

// DOS error codes, returned negated.
enum Error : int {
    ERR_INVALID_FUNCTION = -1,
    ERR_FILE_NOT_FOUND = -2,
    ERR_PATH_NOT_FOUND = -3,
    ERR_TOO_MANY_OPEN_FILES = -4,
    ERR_ACCESS_DENIED = -5,
    ERR_INVALID_HANDLE = -6,
    ERR_INVALID_DRIVE = -15,
    ERR_NO_MORE_FILES = -18,
    ERR_WRITE_PROTECTED = -19,
    ERR_WRITE_FAULT = -29,
    ERR_READ_FAULT = -30,
    ERR_DISK_FULL = -39,
    ERR_FILE_EXISTS = -80,
};

// Attribute bits of directory entries and of searches.
enum Attribute : unsigned {
    ATTR_READ_ONLY = 0x01,
    ATTR_HIDDEN = 0x02,
    ATTR_SYSTEM = 0x04,
    ATTR_VOLUME = 0x08,
    ATTR_DIRECTORY = 0x10,
    ATTR_ARCHIVE = 0x20,
    ATTR_ALL = 0x37,
};

// Not a DOS attribute: a search that asks for names and the directory bit
// only. Its blocks carry no size, date, time or read-only bit, so the layer
// need not look at each entry on the host (the installer's walk of a whole
// drive needs nothing more).
constexpr unsigned SEARCH_NAMES_ONLY = 0x100;
// Not a DOS attribute either: a search of a walk, which searches each
// directory once. The listing read for it is kept afterwards only when it
// names a subdirectory: the walk goes into those through it, and needs no
// other listing again.
constexpr unsigned SEARCH_WALK = 0x200;
// Not a DOS attribute: the pattern is read as DOS's FCB expansion reads it,
// a pattern without a dot naming no extension ("*" reaches only names
// without one). The command processor's searches; the programs' searches
// let a pattern with a wildcard and no dot match any extension.
constexpr unsigned SEARCH_FCB = 0x400;

enum OpenMode : int { OPEN_READ = 0, OPEN_WRITE = 1, OPEN_READ_WRITE = 2 };
enum SeekOrigin : int { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2 };

// The find-first / find-next data block: 43 bytes, laid out as DOS lays it
// out. The first 21 bytes belong to the drive layer (its search state).
#pragma pack(push, 1)
struct FindBlock {
    unsigned char reserved[21];
    unsigned char attribute;
    uint16_t time;  // DOS time word of the entry
    uint16_t date;  // DOS date word of the entry
    uint32_t size;
    char name[13];  // upper-case 8.3 name, NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(FindBlock) == 43, "the DOS find block is 43 bytes");

// The last reserved byte of a find block marks a found directory that is a
// symbolic link to one (set by names-only searches, as the walk uses them;
// 0 otherwise): a search finds it as the directory it is, and a walk that
// takes no link for a directory tells it by this mark.
constexpr size_t FIND_LINK_MARK_AT = 20;
constexpr unsigned char FIND_LINK_MARK = 'L';
inline bool found_through_link(const FindBlock& block) {
    return block.reserved[FIND_LINK_MARK_AT] == FIND_LINK_MARK;
}

// What DOS function 0x36 reports.
struct FreeSpace {
    uint16_t sectors_per_cluster;
    uint16_t available_clusters;
    uint16_t bytes_per_sector;
    uint16_t total_clusters;
};

// Last-write time of a file, kept exactly as the host has it.
struct FileTime {
    int64_t seconds;
    int32_t nanoseconds;
};

// Size of a full current-directory text ("C:\QV\LIBRARY" and terminator).
constexpr int PATH_TEXT_SIZE = DOS_PATH_SIZE;

class DosApi {
  public:
    virtual ~DosApi() = default;

    // Files. open() opens an existing regular file; create() creates or
    // truncates one for reading and writing. Both return a handle >= 0.
    virtual int open(const char* path, int mode) = 0;
    virtual int create(const char* path) = 0;
    virtual long read(int handle, void* buffer, unsigned long count) = 0;
    virtual long write(int handle, const void* buffer, unsigned long count) = 0;
    virtual long seek(int handle, long offset, int origin) = 0;  // new position
    virtual int commit(int handle) = 0;                          // flush the file to stable storage
    virtual int close(int handle) = 0;
    virtual int get_file_time(int handle, FileTime* time) = 0;
    virtual int set_file_time(int handle, const FileTime& time) = 0;
    virtual int remove(const char* path) = 0;
    // Replaces an existing entry of the target's name in one atomic step.
    virtual int rename(const char* from, const char* to) = 0;

    // Directories and drives. Drive numbers: 0 = A, 1 = B, ...
    virtual int make_dir(const char* path) = 0;
    // Flushes a directory's entries (the names made, renamed or removed in
    // it) to stable storage.
    virtual int commit_dir(const char* path) = 0;
    virtual int change_dir(const char* path) = 0;
    virtual int get_current_drive() = 0;
    virtual void set_current_drive(int drive) = 0;  // an unmapped drive changes nothing
    virtual bool drive_exists(int drive) = 0;
    // Full current directory of a drive ("C:\QV"); drive -1 is the current one.
    virtual int get_current_dir(int drive, char* buffer, int size) = 0;
    virtual int find_first(const char* spec, unsigned attributes, FindBlock* block) = 0;
    virtual int find_next(FindBlock* block) = 0;
    // Ends a search before its end: the layer lets go of what it keeps at
    // hand for it. DOS keeps a search in its block alone and has no such
    // call; a program makes it where DOS would simply drop the block. A
    // search left without it still goes on correctly, only slower.
    virtual int find_close(FindBlock* block) {
        (void)block;
        return 0;
    }
    // drive -1 is the current one.
    virtual int get_free_space(int drive, FreeSpace* space) = 0;

    virtual void set_verify(bool on) = 0;
    virtual bool verify() = 0;

    // Removes an empty directory (not the current directory of its drive).
    virtual int remove_dir(const char* path) {
        (void)path;
        return ERR_ACCESS_DENIED;
    }
    // Whether two paths name one file on the host, however they name it
    // (two drives over one folder, a link): 1 yes, 0 no, or a negative DOS
    // error when either is not there. A layer without a host behind it
    // cannot tell (ERR_INVALID_FUNCTION).
    virtual int same_file(const char* a, const char* b) {
        (void)a;
        (void)b;
        return ERR_INVALID_FUNCTION;
    }
    // The attribute bits of a file or directory (as a search reports them).
    virtual int get_attributes(const char* path, unsigned* attributes) {
        FindBlock block;
        int result = find_first(path, ATTR_ALL, &block);
        find_close(&block);
        if (result == ERR_NO_MORE_FILES) result = ERR_FILE_NOT_FOUND;
        if (result < 0) return result;
        *attributes = block.attribute;
        return 0;
    }
    // Gives a file the attribute bits (read-only, hidden, system, archive).
    // ERR_INVALID_FUNCTION when the disk cannot keep a bit that changes (a
    // host folder keeps only read-only, as the file's write permission);
    // nothing is changed then.
    virtual int set_attributes(const char* path, unsigned attributes) {
        (void)path;
        (void)attributes;
        return ERR_INVALID_FUNCTION;
    }
    // Which disk of a drive's list is in it (0 = the first; -1 for an
    // unmapped drive). A drive without a changer has its one disk.
    virtual int current_disk(int drive) const { return drive >= 0 ? 0 : -1; }
};

}  // namespace dos
