// What the host directory disks of one drive layer share: the roots of
// every drive (to hide them in the listings of the others) and the
// process's user and groups (for the read-only bit).
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/linux/host_write_guard.h"

namespace dos {

// A disk that holds directories open between its calls.
class DescriptorHolder {
  public:
    virtual void let_go_of_directories() = 0;

  protected:
    ~DescriptorHolder() = default;
};

class HostDiskContext {
  public:
    // roots[d]: the host roots of the disks of drive d.
    explicit HostDiskContext(const std::vector<std::vector<std::string>>& roots);

    // Whether the entry name of directory (the host path of it) is the root
    // of a drive other than drive; inode from the directory entry, for a
    // quick no. The entry's path is never made for it.
    bool foreign_root(int drive, int dir_fd, const std::string& directory, const char* name,
                      ino_t inode) const;
    bool foreign_root(int drive, const std::string& directory, const char* name,
                      const struct stat& st) const;
    bool not_writable(const struct stat& st) const { return user_.not_writable(st); }
    const HostUser& user() const { return user_; }
    // The real paths of every drive's roots.
    const std::vector<std::string>& real_roots() const { return real_roots_; }

    // Of the disks of one layer, only the one used last holds directories
    // open: a drive with a changer of many disks keeps a few descriptors,
    // not a few for each disk. hold makes holder that disk (the one before
    // lets go of its own); release is called when a disk goes.
    void hold(DescriptorHolder* holder) const;
    void release(DescriptorHolder* holder) const;
    // On a shortage of descriptors: the disk that holds directories lets go
    // of them. False when none held any (a retry would fail again).
    bool let_go() const;

  private:
    bool other_root(int drive, const struct stat& st) const;
    bool other_root_path(int drive, const std::string& directory, const char* name) const;

    struct RootPath {
        std::string path;  // as given
        int drive;
    };
    struct RootId {
        dev_t device;
        ino_t inode;
        int drive;
    };
    std::vector<RootPath> root_paths_;  // in the drives' order
    std::vector<RootId> root_ids_;
    std::unordered_set<ino_t> root_inodes_;
    std::vector<std::string> real_roots_;
    HostUser user_;
    mutable DescriptorHolder* holder_ = nullptr;
};

std::shared_ptr<const HostDiskContext> make_host_disk_context(
    const std::vector<std::vector<std::string>>& roots);

// Whether path is the text join(directory, name) makes.
bool is_joined(const std::string& path, const std::string& directory, const char* name);

// The host path with its symbolic links resolved; path itself when that fails.
std::string canonical(const std::string& path);
// path (made absolute against base) as the host resolves it: its links
// followed and each ".." taken from where the links lead. When it does not
// exist, the absolute path with "." and ".." taken away in text.
std::string real_path(const std::string& path, const std::string& base);

}  // namespace dos
