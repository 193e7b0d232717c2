#include "platform/linux/host_directory_disk.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/core/dos_paths.h"
#include "platform/linux/host_directory_entries.h"
#include "platform/linux/host_errors.h"
#include "platform/linux/host_file.h"
#include "platform/linux/host_write_guard.h"
#include "platform/linux/kept_directories.h"

namespace dos {

namespace {

constexpr uint32_t CLUSTER_BYTES = 512u * 64u;
constexpr uint64_t MAX_CLUSTERS = 65535;
// A directory of this many bytes on the host has thousands of entries.
constexpr off_t LARGE_DIRECTORY = 64 * 1024;

class HostDirectoryDisk : public Disk, public DescriptorHolder {
  public:
    HostDirectoryDisk(const std::string& root, int drive,
                      std::shared_ptr<const HostDiskContext> context)
        : root_(root),
          drive_(drive),
          context_(std::move(context)),
          guard_(context_->real_roots(), context_->user()) {}

    const std::string& root() const override { return root_; }
    int read_directory(const std::string& directory, DirectoryRead* out,
                       std::unique_ptr<OpenDirectory>* keep) override;
    int open_directory(const std::string& directory, std::unique_ptr<OpenDirectory>* keep) override;
    int directory_stamp(const std::string& directory, FileTime* stamp) override;
    int status(const std::string& path, EntryStatus* out) override;
    int identity(const std::string& path, FileIdentity* out) override;
    int open_file(const std::string& path, int mode, std::unique_ptr<DiskFile>* out) override;
    int free_space(FreeSpace* space) override;
    int create_file(const std::string& path, std::unique_ptr<DiskFile>* out) override;
    int remove_file(const std::string& path) override;
    int rename(const std::string& from, const std::string& to) override;
    int make_dir(const std::string& path) override;
    int remove_dir(const std::string& path) override;
    int sync_directory(const std::string& directory) override;
    int set_attributes(const std::string& path, unsigned from, unsigned to) override;

    ~HostDirectoryDisk() override {
        let_go_of_directories();
        context_->release(this);
    }
    HostDirectoryDisk(const HostDirectoryDisk&) = delete;
    HostDirectoryDisk& operator=(const HostDirectoryDisk&) = delete;

    void let_go_of_directories() override;

  private:
    // A call that meets a shortage of descriptors is made once more after
    // the layer's held directories are let go of.
    template <typename Call>
    int retrying(Call call) {
        int result = call();
        if (result == ERR_TOO_MANY_OPEN_FILES && context_->let_go()) result = call();
        return result;
    }
    int read_directory_once(const std::string& directory, DirectoryRead* out,
                            std::unique_ptr<OpenDirectory>* keep);
    int open_directory_once(const std::string& directory, std::unique_ptr<OpenDirectory>* keep);
    int open_file_once(const std::string& path, int mode, std::unique_ptr<DiskFile>* out);
    int create_file_once(const std::string& path, std::unique_ptr<DiskFile>* out);
    int remove_file_once(const std::string& path);
    int rename_once(const std::string& from, const std::string& to);
    int make_dir_once(const std::string& path);
    int sync_directory_once(const std::string& directory);

    // Whether a directory entry is visible, and whether it is a directory.
    // *failed gets the host's error when the entry cannot be looked at for
    // another reason than that it is gone or leads nowhere.
    bool visible(int fd, const std::string& directory, const dirent64& entry, DirectoryEntry* item,
                 int* failed) const;
    // The visible entries, from the kernel's records of the directory; 0 or
    // the host's error number.
    int read_entries(int fd, const std::string& directory, DirectoryRead* out);
    // A file or directory of the read under way left out for its name.
    void note_left_out(const char* name) const {
        if (reading_ == nullptr) return;
        if (reading_->left_out.size() < LEFT_OUT_KEPT) reading_->left_out.emplace_back(name);
        ++reading_->left_out_count;
    }
    // The directory of path opened for a change in it, and the name in it.
    int open_parent(const std::string& path, int* dir_fd, std::string* name);
    // Holds fd (a directory just read) open as the one of its path.
    void keep_directory(const std::string& directory, int fd);
    // The directory opened for reading: relative to its parent's descriptor
    // where the parent is below the root (the directories a walk reads one
    // after another have one parent), else by its path.
    int open_for_reading(const std::string& directory);
    // A descriptor of the directory (kept, or opened as a place to start
    // from and held until another one is needed), or -1.
    int parent_descriptor(const std::string& parent);
    // Every call but a directory read lets go of the parent opened for the
    // reads: it serves only reads that follow one another, so that it is
    // never a directory taken away from its path long before.
    void let_go_of_parent() { kept_.let_go_of_parent(); }

    std::string root_;
    int drive_;
    std::shared_ptr<const HostDiskContext> context_;
    WriteGuard guard_;
    KeptDirectories kept_;
    DirectoryRead* reading_ = nullptr;  // the read under way
    alignas(8) char records_[32 * 1024];
};

bool HostDirectoryDisk::visible(int fd, const std::string& directory, const dirent64& entry,
                                DirectoryEntry* item, int* failed) const {
    const char* name = entry.d_name;
    size_t length = std::strlen(name);
    if (!name_valid(name, length)) {
        if (name[0] != '.' && file_or_directory(fd, entry)) note_left_out(name);
        return false;
    }
    std::memcpy(item->name, name, length + 1);
    item->directory = false;
    item->link = entry.d_type == DT_LNK;
    if (entry.d_type == DT_REG) return true;
    if (entry.d_type == DT_DIR) {
        item->directory = true;
        return !context_->foreign_root(drive_, fd, directory, name, entry.d_ino);
    }
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
    struct stat st;
    if (entry.d_type == DT_UNKNOWN && ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        item->link = S_ISLNK(st.st_mode);
    if (::fstatat(fd, name, &st, 0) != 0) {
        if (!leads_nowhere(errno)) *failed = errno;
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        item->directory = true;
        return !context_->foreign_root(drive_, directory, name, st);
    }
    return S_ISREG(st.st_mode);
}

int HostDirectoryDisk::open_parent(const std::string& path, int* dir_fd, std::string* name) {
    std::string directory;
    split_leaf(path, &directory, name);
    return guard_.open_directory(directory, dir_fd);
}

int HostDirectoryDisk::read_entries(int fd, const std::string& directory, DirectoryRead* out) {
    reading_ = out;
    out->left_out.clear();
    out->left_out_count = 0;
    for (;;) {
        ssize_t got = ::getdents64(fd, records_, sizeof records_);
        if (got <= 0) reading_ = nullptr;
        if (got < 0) return errno;
        if (got == 0) return 0;
        for (ssize_t at = 0; at < got;) {
            const dirent64* entry = reinterpret_cast<const dirent64*>(records_ + at);
            at += entry->d_reclen;
            DirectoryEntry item;
            int failed = 0;
            if (visible(fd, directory, *entry, &item, &failed)) out->entries.push_back(item);
            if (failed != 0) {
                reading_ = nullptr;
                return failed;
            }
        }
    }
}

int HostDirectoryDisk::read_directory_once(const std::string& directory, DirectoryRead* out,
                                           std::unique_ptr<OpenDirectory>* keep) {
    int fd = open_for_reading(directory);
    if (fd < 0) return unreadable_directory(errno);
    out->entries.clear();
    out->stamp_known = out->stamp_wanted;
    if (out->stamp_wanted) {
        struct stat dir_stat;
        if (::fstat(fd, &dir_stat) != 0) {
            int error = unreadable_directory(errno);
            ::close(fd);
            return error == DISK_GONE ? ERR_READ_FAULT : error;
        }
        out->stamp = stamp_of(dir_stat);
        // A large directory: room for as many entries as its size can hold
        // (at least 12 bytes each on the host's file systems), so that the
        // list is not copied as it grows; the room it does not use is never
        // touched.
        if (dir_stat.st_size >= LARGE_DIRECTORY)
            out->entries.reserve(static_cast<size_t>(dir_stat.st_size) / 12 + 16);
    }
    int failed = read_entries(fd, directory, out);
    if (failed != 0) {  // the read failed part way
        int error = unreadable_directory(failed);
        ::close(fd);
        out->entries.clear();
        return error == DISK_GONE ? ERR_READ_FAULT : error;
    }
    if (keep != nullptr) {
        int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        *keep = kept >= 0 ? make_host_open_directory(kept, context_) : nullptr;
    }
    keep_directory(directory, fd);
    return 0;
}

int HostDirectoryDisk::open_directory_once(const std::string& directory,
                                           std::unique_ptr<OpenDirectory>* keep) {
    int fd = open_for_reading(directory);
    if (fd < 0) return unreadable_directory(errno);
    *keep = make_host_open_directory(fd, context_);
    return 0;
}

int HostDirectoryDisk::open_for_reading(const std::string& directory) {
    constexpr int READ_FLAGS = O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC;
    size_t slash = directory.rfind('/');
    bool below_root = directory.size() > root_.size() + 1 && slash != std::string::npos &&
                      slash >= root_.size() && slash > 0 && slash + 1 < directory.size();
    if (below_root) {
        int parent = parent_descriptor(directory.substr(0, slash));
        if (parent >= 0) return ::openat(parent, directory.c_str() + slash + 1, READ_FLAGS);
    }
    return ::open(directory.c_str(), READ_FLAGS);
}

int HostDirectoryDisk::parent_descriptor(const std::string& parent) {
    int kept = kept_.kept(parent);
    if (kept >= 0) return kept;
    int held = kept_.parent(parent);
    if (held >= 0) return held;
    int fd = ::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;  // the directory's own open tells why
    context_->hold(this);
    kept_.hold_parent(parent, fd);
    return fd;
}

void HostDirectoryDisk::let_go_of_directories() {
    guard_.let_go();
    kept_.let_go();
}

void HostDirectoryDisk::keep_directory(const std::string& directory, int fd) {
    context_->hold(this);
    kept_.keep(directory, fd);
}

int HostDirectoryDisk::directory_stamp(const std::string& directory, FileTime* stamp) {
    let_go_of_parent();
    struct stat st;
    if (::stat(directory.c_str(), &st) != 0) return gone_or_error_of(errno, ERR_PATH_NOT_FOUND);
    *stamp = stamp_of(st);
    return 0;
}

int HostDirectoryDisk::status(const std::string& path, EntryStatus* out) {
    let_go_of_parent();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return gone_or_error_of(errno, ERR_READ_FAULT);
    fill_status(*context_, st, out);
    return 0;
}

int HostDirectoryDisk::identity(const std::string& path, FileIdentity* out) {
    let_go_of_parent();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return gone_or_error_of(errno, ERR_FILE_NOT_FOUND);
    *out = FileIdentity{};
    out->device = static_cast<uint64_t>(st.st_dev);
    out->inode = static_cast<uint64_t>(st.st_ino);
    return 0;
}

// The file of fd if it is a regular one; else closes fd.
int take_regular(int fd, std::unique_ptr<DiskFile>* out) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ERR_ACCESS_DENIED;
    }
    *out = make_host_file(fd);
    return 0;
}

int HostDirectoryDisk::open_file_once(const std::string& path, int mode,
                                      std::unique_ptr<DiskFile>* out) {
    let_go_of_parent();
    if (mode == OPEN_READ) {
        size_t slash = path.rfind('/');
        int dir_fd = slash != std::string::npos ? kept_.kept(path.substr(0, slash)) : -1;
        if (dir_fd >= 0) {
            // Named by the listing read from this very directory as a
            // regular file: opened relative to it, and taken as such.
            int fd = ::openat(dir_fd, path.c_str() + slash + 1, O_RDONLY | O_CLOEXEC);
            if (fd < 0) return gone_or_error_of(errno, ERR_READ_FAULT);
            *out = make_host_file(fd);
            return 0;
        }
        // Reading follows links wherever they lead: they are the user's own.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return gone_or_error_of(errno, ERR_READ_FAULT);
        return take_regular(fd, out);
    }
    int dir_fd;
    std::string name;
    int result = open_parent(path, &dir_fd, &name);
    if (result < 0) return result;
    result = guard_.open_for_writing_at(dir_fd, name.c_str(), path, mode, out);
    ::close(dir_fd);
    return result;
}

int HostDirectoryDisk::create_file_once(const std::string& path, std::unique_ptr<DiskFile>* out) {
    let_go_of_parent();
    // The directory is held by the guard for the creates that follow in it
    // (a copy of many files into one).
    int dir_fd;
    std::string directory, name;
    split_leaf(path, &directory, &name);
    int result = guard_.held_directory(directory, &dir_fd);
    if (result < 0) return result;
    context_->hold(this);
    return guard_.create_at(dir_fd, name.c_str(), out);
}

int HostDirectoryDisk::free_space(FreeSpace* space) {
    let_go_of_parent();
    struct statvfs fs;
    if (::statvfs(root_.c_str(), &fs) != 0) return ERR_INVALID_DRIVE;
    uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    uint64_t available = static_cast<uint64_t>(fs.f_bavail) * unit / CLUSTER_BYTES;
    uint64_t total = static_cast<uint64_t>(fs.f_blocks) * unit / CLUSTER_BYTES;
    space->sectors_per_cluster = 64;
    space->bytes_per_sector = 512;
    space->available_clusters = static_cast<uint16_t>(std::min(available, MAX_CLUSTERS));
    space->total_clusters = static_cast<uint16_t>(std::min(total, MAX_CLUSTERS));
    return 0;
}

// A host folder keeps the read-only bit as the file's write permission (all
// of it taken away, or the owner's given back); no other bit.
int HostDirectoryDisk::set_attributes(const std::string& path, unsigned from, unsigned to) {
    if (((from ^ to) & ~static_cast<unsigned>(ATTR_READ_ONLY)) != 0) return ERR_INVALID_FUNCTION;
    let_go_of_parent();
    int dir_fd;
    std::string name;
    int result = open_parent(path, &dir_fd, &name);
    if (result < 0) return result;
    struct stat st;
    if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        result = gone_or_error_of(errno, ERR_FILE_NOT_FOUND);
    } else if (!S_ISREG(st.st_mode)) {
        result = ERR_ACCESS_DENIED;  // a link's target may lie outside the drive
    } else {
        mode_t mode = st.st_mode & 07777;
        mode = (to & ATTR_READ_ONLY) != 0 ? mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)
                                          : mode | S_IWUSR;
        if (::fchmodat(dir_fd, name.c_str(), mode, 0) != 0)
            result = gone_or_error_of(errno, ERR_ACCESS_DENIED);
    }
    ::close(dir_fd);
    return result;
}

int HostDirectoryDisk::remove_file_once(const std::string& path) {
    let_go_of_parent();
    int dir_fd;
    std::string name;
    int result = open_parent(path, &dir_fd, &name);
    if (result < 0) return result;
    // A link goes itself; what it points at stays.
    if (::unlinkat(dir_fd, name.c_str(), 0) != 0)
        result = gone_or_error_of(errno, ERR_ACCESS_DENIED);
    ::close(dir_fd);
    return result;
}

int HostDirectoryDisk::rename_once(const std::string& from, const std::string& to) {
    let_go_of_parent();
    kept_.forget_below(from);  // a directory renamed is no longer at its path
    int from_fd, to_fd;
    std::string from_directory, from_name, to_directory, to_name;
    split_leaf(from, &from_directory, &from_name);
    split_leaf(to, &to_directory, &to_name);
    int result = guard_.open_directory(from_directory, &from_fd);
    if (result < 0) return result;
    // A rename within one directory (the copy's temporary file taking its
    // name) has its directory opened and checked once.
    bool same_parent = from_directory == to_directory;
    if (same_parent) {
        to_fd = from_fd;
    } else {
        result = guard_.open_directory(to_directory, &to_fd);
        if (result < 0) {
            ::close(from_fd);
            return result;
        }
    }
    // Replacing a read-only file is creating over it.
    if (guard_.read_only_at(to_fd, to_name.c_str()))
        result = ERR_ACCESS_DENIED;
    else if (::renameat(from_fd, from_name.c_str(), to_fd, to_name.c_str()) != 0)
        result = gone_or_error_of(errno, ERR_ACCESS_DENIED);
    ::close(from_fd);
    if (!same_parent) ::close(to_fd);
    return result;
}

int HostDirectoryDisk::make_dir_once(const std::string& path) {
    let_go_of_parent();
    int dir_fd;
    std::string name;
    int result = open_parent(path, &dir_fd, &name);
    if (result < 0) return result;
    if (::mkdirat(dir_fd, name.c_str(), 0777) != 0) result = error_of(errno, ERR_ACCESS_DENIED);
    ::close(dir_fd);
    return result;
}

int HostDirectoryDisk::remove_dir(const std::string& path) {
    let_go_of_parent();
    kept_.forget_below(path);
    if (::rmdir(path.c_str()) != 0) return gone_or_error_of(errno, ERR_ACCESS_DENIED);
    return 0;
}

// A file system that cannot flush a directory (EINVAL) keeps its entries
// without it.
int HostDirectoryDisk::sync_directory_once(const std::string& directory) {
    let_go_of_parent();
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return error_of(errno, ERR_PATH_NOT_FOUND);
    int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (error != 0 && error != EINVAL) return error_of(error, ERR_WRITE_FAULT);
    return 0;
}

int HostDirectoryDisk::read_directory(const std::string& directory, DirectoryRead* out,
                                      std::unique_ptr<OpenDirectory>* keep) {
    return retrying([&] { return read_directory_once(directory, out, keep); });
}

int HostDirectoryDisk::open_directory(const std::string& directory,
                                      std::unique_ptr<OpenDirectory>* keep) {
    return retrying([&] { return open_directory_once(directory, keep); });
}

int HostDirectoryDisk::open_file(const std::string& path, int mode,
                                 std::unique_ptr<DiskFile>* out) {
    return retrying([&] { return open_file_once(path, mode, out); });
}

int HostDirectoryDisk::create_file(const std::string& path, std::unique_ptr<DiskFile>* out) {
    return retrying([&] { return create_file_once(path, out); });
}

int HostDirectoryDisk::remove_file(const std::string& path) {
    return retrying([&] { return remove_file_once(path); });
}

int HostDirectoryDisk::rename(const std::string& from, const std::string& to) {
    return retrying([&] { return rename_once(from, to); });
}

int HostDirectoryDisk::make_dir(const std::string& path) {
    return retrying([&] { return make_dir_once(path); });
}

int HostDirectoryDisk::sync_directory(const std::string& directory) {
    return retrying([&] { return sync_directory_once(directory); });
}

}  // namespace

std::unique_ptr<Disk> make_host_directory_disk(const std::string& root, int drive,
                                               std::shared_ptr<const HostDiskContext> context) {
    return std::make_unique<HostDirectoryDisk>(root, drive, std::move(context));
}

}  // namespace dos
