// Changes to the host only inside the drives: a directory is changed only
// when its real path lies below the real path of some drive's root, a
// create never follows a symbolic link at its name (the link is replaced by
// a new file, its target left as it is), an existing file is opened for
// writing through a link only when the file's real path lies inside a
// drive, and a file without write permission is refused as read-only.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/linux/disk.h"

namespace dos {

// The process's user and groups, for the read-only bit.
class HostUser {
  public:
    HostUser();
    // Whether no write permission that applies to the process is set (for
    // the superuser: no write bit at all), as the DOS read-only bit is a
    // property of the entry.
    bool not_writable(const struct stat& st) const;

  private:
    uid_t euid_ = 0;
    gid_t egid_ = 0;
    std::vector<gid_t> groups_;
};

// path taken apart at its last '/': the directory and the name in it.
void split_leaf(const std::string& path, std::string* directory, std::string* name);

class WriteGuard {
  public:
    // real_roots: the real paths of every drive's roots; they must outlive
    // the guard.
    WriteGuard(const std::vector<std::string>& real_roots, const HostUser& user)
        : roots_(real_roots), user_(user) {}
    ~WriteGuard() { let_go(); }
    WriteGuard(const WriteGuard&) = delete;
    WriteGuard& operator=(const WriteGuard&) = delete;

    // The directory opened (a path-only descriptor, for the *at calls) for
    // a change in it; ERR_ACCESS_DENIED when its real path lies outside
    // every drive. The verdict is kept per directory (device and inode), so
    // the real path is worked out once.
    int open_directory(const std::string& directory, int* fd);
    // The same for the creates that follow one another in a directory: the
    // descriptor is held by the guard (the caller does not close it) until
    // a create in another directory or let_go, and found again by one look
    // at the path, which must still lead to the directory held.
    int held_directory(const std::string& directory, int* fd);
    // Closes the directory held, if any.
    void let_go();
    // A new or truncated regular file of that name in the directory.
    int create_at(int dir_fd, const char* name, std::unique_ptr<DiskFile>* out) const;
    // An existing regular file opened for writing (OPEN_WRITE or
    // OPEN_READ_WRITE); path is its host path, for a link's real path.
    int open_for_writing_at(int dir_fd, const char* name, const std::string& path, int mode,
                            std::unique_ptr<DiskFile>* out) const;
    // Whether name is a regular file that is read-only (not followed).
    bool read_only_at(int dir_fd, const char* name) const;

  private:
    // Whether path's real path is the entry st and lies inside a drive.
    bool real_path_inside(const std::string& path, const struct stat& st) const;
    bool inside(const std::string& real_path) const;
    // open_directory's work, with the directory's status in *st.
    int open_checked(const std::string& directory, int* fd, struct stat* st);
    int truncate_existing(int fd, std::unique_ptr<DiskFile>* out) const;

    struct DirectoryId {
        dev_t device;
        ino_t inode;
        bool operator==(const DirectoryId& other) const {
            return device == other.device && inode == other.inode;
        }
    };
    struct DirectoryIdHash {
        size_t operator()(const DirectoryId& id) const {
            return std::hash<ino_t>()(id.inode) ^ (std::hash<dev_t>()(id.device) << 1);
        }
    };

    const std::vector<std::string>& roots_;
    HostUser user_;
    std::unordered_map<DirectoryId, bool, DirectoryIdHash> verdicts_;
    struct HeldDirectory {
        std::string path;
        int fd = -1;
        dev_t device = 0;
        ino_t inode = 0;
    };
    HeldDirectory held_;
};

}  // namespace dos
