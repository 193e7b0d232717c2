#include "platform/linux/host_write_guard.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/core/dos_paths.h"
#include "platform/linux/host_errors.h"
#include "platform/linux/host_file.h"

namespace dos {

namespace {

// A create that finds a link, removes it and then finds another one in its
// place gives up after this many turns.
constexpr int CREATE_TURNS = 4;
// Directories whose verdict is kept; past it the verdicts are worked out anew.
constexpr size_t MAX_VERDICTS = 4096;

// The descriptor back in blocking mode (it was opened without blocking, so
// that no special file can hold the open; no other status flag is set).
bool blocking(int fd) { return ::fcntl(fd, F_SETFL, 0) == 0; }

}  // namespace

HostUser::HostUser() {
    euid_ = geteuid();
    egid_ = getegid();
    int group_count = getgroups(0, nullptr);
    if (group_count > 0) {
        groups_.resize(static_cast<size_t>(group_count));
        if (getgroups(group_count, groups_.data()) < 0) groups_.clear();
    }
}

bool HostUser::not_writable(const struct stat& st) const {
    if (euid_ == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (st.st_uid == euid_) return (st.st_mode & S_IWUSR) == 0;
    if (st.st_gid == egid_ || std::find(groups_.begin(), groups_.end(), st.st_gid) != groups_.end())
        return (st.st_mode & S_IWGRP) == 0;
    return (st.st_mode & S_IWOTH) == 0;
}

void split_leaf(const std::string& path, std::string* directory, std::string* name) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        // (Written as one character: g++ 12 at -O3 gives a false -Wrestrict
        // on assigning a string literal here.)
        directory->assign(1, '.');
        *name = path;
        return;
    }
    if (slash == 0)
        directory->assign(1, '/');
    else
        directory->assign(path, 0, slash);
    name->assign(path, slash + 1, std::string::npos);
}

bool WriteGuard::inside(const std::string& real_path) const {
    std::string rest;
    for (const std::string& root : roots_)
        if (holds(root, real_path, &rest)) return true;
    return false;
}

bool WriteGuard::real_path_inside(const std::string& path, const struct stat& st) const {
    char real[PATH_MAX];
    if (::realpath(path.c_str(), real) == nullptr) return false;
    // The real path must still name the entry that was opened.
    struct stat at_real;
    if (::stat(real, &at_real) != 0) return false;
    if (at_real.st_dev != st.st_dev || at_real.st_ino != st.st_ino) return false;
    return inside(real);
}

int WriteGuard::open_directory(const std::string& directory, int* fd) {
    struct stat st;
    return open_checked(directory, fd, &st);
}

int WriteGuard::open_checked(const std::string& directory, int* fd, struct stat* st) {
    int dir = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return gone_or_error_of(errno, ERR_PATH_NOT_FOUND);
    if (::fstat(dir, st) != 0) {
        ::close(dir);
        return ERR_ACCESS_DENIED;
    }
    DirectoryId id{st->st_dev, st->st_ino};
    auto found = verdicts_.find(id);
    bool allowed;
    if (found != verdicts_.end()) {
        allowed = found->second;
    } else {
        allowed = real_path_inside(directory, *st);
        if (verdicts_.size() >= MAX_VERDICTS) verdicts_.clear();
        verdicts_.emplace(id, allowed);
    }
    if (!allowed) {
        ::close(dir);
        return ERR_ACCESS_DENIED;
    }
    *fd = dir;
    return 0;
}

int WriteGuard::held_directory(const std::string& directory, int* fd) {
    if (held_.fd >= 0 && held_.path == directory) {
        // The path must still lead to the directory held (as its open
        // would), and the directory still be one allowed.
        struct stat st;
        DirectoryId id{held_.device, held_.inode};
        auto found = verdicts_.find(id);
        if (::stat(directory.c_str(), &st) == 0 && st.st_dev == held_.device &&
            st.st_ino == held_.inode && found != verdicts_.end() && found->second) {
            *fd = held_.fd;
            return 0;
        }
    }
    let_go();
    struct stat st;
    int dir;
    int result = open_checked(directory, &dir, &st);
    if (result < 0) return result;
    held_.path = directory;
    held_.fd = dir;
    held_.device = st.st_dev;
    held_.inode = st.st_ino;
    *fd = dir;
    return 0;
}

void WriteGuard::let_go() {
    if (held_.fd >= 0) ::close(held_.fd);
    held_.fd = -1;
    held_.path.clear();
}

int WriteGuard::truncate_existing(int fd, std::unique_ptr<DiskFile>* out) const {
    struct stat st;
    int result = 0;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || user_.not_writable(st) || !blocking(fd))
        result = ERR_ACCESS_DENIED;
    else if (::ftruncate(fd, 0) != 0)
        result = error_of(errno, ERR_ACCESS_DENIED);
    if (result < 0) {
        ::close(fd);
        return result;
    }
    *out = make_host_file(fd);
    return 0;
}

int WriteGuard::create_at(int dir_fd, const char* name, std::unique_ptr<DiskFile>* out) const {
    for (int turn = 0; turn < CREATE_TURNS; ++turn) {
        // A new file first (the usual case of a copy), made only if the name
        // is free: an exclusive create never follows a link at the name.
        int fd = ::openat(dir_fd, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *out = make_host_file(fd);
            return 0;
        }
        int create_error = errno;
        // Else the file that is there (a create over it), whatever kept the
        // create from making one: an existing file is written over even in
        // a directory where no new one can be made.
        fd = ::openat(dir_fd, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) return truncate_existing(fd, out);
        if (errno == ENOENT) {
            if (create_error == EEXIST) continue;  // removed meanwhile: make it again
            return error_of(create_error, ERR_ACCESS_DENIED);
        }
        if (errno != ELOOP) return error_of(errno, ERR_ACCESS_DENIED);
        // A symbolic link: the entry shows its target's read-only bit, and
        // a link to a read-only file is refused as that file would be.
        struct stat target;
        if (::fstatat(dir_fd, name, &target, 0) == 0 && S_ISREG(target.st_mode) &&
            user_.not_writable(target))
            return ERR_ACCESS_DENIED;
        // Else the link goes and a new file takes its name; what the link
        // pointed at stays as it is.
        if (::unlinkat(dir_fd, name, 0) != 0 && errno != ENOENT)
            return error_of(errno, ERR_ACCESS_DENIED);
    }
    return ERR_ACCESS_DENIED;
}

int WriteGuard::open_for_writing_at(int dir_fd, const char* name, const std::string& path, int mode,
                                    std::unique_ptr<DiskFile>* out) const {
    int flags = (mode == OPEN_WRITE ? O_WRONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC;
    bool through_link = false;
    int fd = ::openat(dir_fd, name, flags | O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP) {
        through_link = true;
        fd = ::openat(dir_fd, name, flags);
    }
    if (fd < 0) return gone_or_error_of(errno, ERR_ACCESS_DENIED);
    struct stat st;
    bool refused = ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || user_.not_writable(st) ||
                   (through_link && !real_path_inside(path, st)) || !blocking(fd);
    if (refused) {
        ::close(fd);
        return ERR_ACCESS_DENIED;
    }
    *out = make_host_file(fd);
    return 0;
}

bool WriteGuard::read_only_at(int dir_fd, const char* name) const {
    struct stat st;
    return ::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           user_.not_writable(st);
}

}  // namespace dos
