#include "platform/linux/host_drives.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace dos {

namespace {

constexpr unsigned char SEARCH_MAGIC[4] = {'H', 'D', 's', 'r'};
constexpr uint32_t CLUSTER_BYTES = 512u * 64u;
constexpr uint64_t MAX_CLUSTERS = 65535;
constexpr size_t MAX_CACHED_ENTRIES = 200000;
constexpr size_t MAX_PATTERN = 64;

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::string join(const std::string& directory, const std::string& name) {
    if (!directory.empty() && directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// An absolute host path without "." and ".." components or doubled slashes.
std::string normalize(const std::string& path) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string result;
    for (const std::string& part : parts) result += "/" + part;
    return result.empty() ? "/" : result;
}

std::string absolute(const std::string& path, const std::string& base) {
    if (!path.empty() && path[0] == '/') return normalize(path);
    return normalize(base + "/" + path);
}

std::string canonical(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
    return path;
}

// Whether root holds path; *rest gets the part below the root.
bool holds(const std::string& root, const std::string& path, std::string* rest) {
    if (root == "/") {
        *rest = path.size() > 1 ? path.substr(1) : "";
        return path[0] == '/';
    }
    if (path.compare(0, root.size(), root) != 0) return false;
    if (path.size() == root.size()) {
        rest->clear();
        return true;
    }
    if (path[root.size()] != '/') return false;
    *rest = path.substr(root.size() + 1);
    return true;
}

std::vector<std::string> split_host(const std::string& rest) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at < rest.size()) {
        size_t end = rest.find('/', at);
        if (end == std::string::npos) end = rest.size();
        if (end > at) parts.push_back(rest.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// A name as given, with a trailing dot ("NAME.") taken away as DOS does.
std::string strip_trailing_dot(const std::string& name) {
    if (name.size() > 1 && name.back() == '.' && name != "..")
        return name.substr(0, name.size() - 1);
    return name;
}

int error_of(int host_error, int fallback) {
    switch (host_error) {
        case ENOENT:
        case ENOTDIR:
            return ERR_FILE_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case ETXTBSY:
        case EEXIST:
        case ENOTEMPTY:
        case EXDEV:
        case EBUSY:
        case EINVAL:
            return ERR_ACCESS_DENIED;
        case EMFILE:
        case ENFILE:
            return ERR_TOO_MANY_OPEN_FILES;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ERR_DISK_FULL;
        case EBADF:
            return ERR_INVALID_HANDLE;
        default:
            return fallback;
    }
}

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

timespec coarse_now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

bool later(const timespec& a, const timespec& b) {
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

bool entry_less(const HostDrives::Entry& a, const HostDrives::Entry& b) {
    return std::strcmp(a.dos_name, b.dos_name) < 0;
}

const HostDrives::Entry* find_entry(const HostDrives::Listing& listing, const char* upper) {
    auto at = std::lower_bound(listing.entries.begin(), listing.entries.end(), upper,
                               [](const HostDrives::Entry& e, const char* name) {
                                   return std::strcmp(e.dos_name, name) < 0;
                               });
    if (at == listing.entries.end() || std::strcmp(at->dos_name, upper) != 0) return nullptr;
    return &*at;
}

void put_u32(unsigned char* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }
uint32_t get_u32(const unsigned char* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void dos_stamp(time_t seconds, uint16_t* time, uint16_t* date) {
    std::tm local{};
    localtime_r(&seconds, &local);
    int year = local.tm_year + 1900;
    if (year < 1980) {
        *date = (1 << 5) | 1;
        *time = 0;
        return;
    }
    if (year > 2107) {
        *date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
        *time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
        return;
    }
    *date = static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    *time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

void sync_directory(const std::string& host_directory) {
    int fd = ::open(host_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// ---------------------------------------------------------------- start-up

std::unique_ptr<HostDrives> HostDrives::create(
    const std::function<const char*(const char*)>& get_env, const char* host_cwd,
    std::string* problem) {
    std::unique_ptr<HostDrives> drives(new HostDrives());
    if (host_cwd == nullptr || host_cwd[0] != '/') {
        if (problem) *problem = "The current directory cannot be read.";
        return nullptr;
    }
    std::string cwd = canonical(normalize(host_cwd));
    drives->host_cwd_ = cwd;
    drives->euid_ = geteuid();
    drives->egid_ = getegid();
    int group_count = getgroups(0, nullptr);
    if (group_count > 0) {
        drives->groups_.resize(static_cast<size_t>(group_count));
        if (getgroups(group_count, drives->groups_.data()) < 0) drives->groups_.clear();
    }

    for (int d = 0; d < DRIVE_COUNT; ++d) {
        char name[] = "DOS_DRIVE_X";
        name[10] = static_cast<char>('A' + d);
        const char* value = get_env(name);
        if (value == nullptr || value[0] == '\0') {
            name[10] = static_cast<char>('a' + d);
            value = get_env(name);
        }
        if (value == nullptr) continue;
        std::string list = value;
        size_t at = 0;
        while (at <= list.size()) {
            size_t end = list.find(':', at);
            if (end == std::string::npos) end = list.size();
            if (end > at) {
                std::string root = canonical(absolute(list.substr(at, end - at), cwd));
                drives->drives_[d].disks.push_back(root);
            }
            at = end + 1;
        }
        drives->drives_[d].mapped = !drives->drives_[d].disks.empty();
    }

    // The deepest root that holds the current host directory.
    int best_drive = -1, best_disk = 0;
    size_t best_length = 0;
    std::string best_rest;
    for (int d = 0; d < DRIVE_COUNT; ++d) {
        for (size_t k = 0; k < drives->drives_[d].disks.size(); ++k) {
            const std::string& root = drives->drives_[d].disks[k];
            std::string rest;
            if (holds(root, cwd, &rest) && (best_drive < 0 || root.size() > best_length)) {
                best_drive = d;
                best_disk = static_cast<int>(k);
                best_length = root.size();
                best_rest = rest;
            }
        }
    }
    if (best_drive < 0) {
        if (drives->drives_[2].mapped) {
            if (problem)
                *problem = "The current directory " + cwd +
                           " is on no mapped drive, and DOS_DRIVE_C maps C: elsewhere.";
            return nullptr;
        }
        drives->drives_[2].mapped = true;
        drives->drives_[2].disks.push_back(cwd);
        best_drive = 2;
    } else {
        std::vector<std::string> names = split_host(best_rest);
        size_t text_length = 3;
        for (const std::string& part : names) {
            if (!name_valid(part.c_str(), part.size())) {
                if (problem)
                    *problem =
                        "The current directory " + cwd + " has a name that is no DOS name: " + part;
                return nullptr;
            }
            text_length += part.size() + 1;
        }
        if (text_length > static_cast<size_t>(PATH_TEXT_SIZE - 1)) {
            if (problem) *problem = "The current directory " + cwd + " is too deep for a DOS path.";
            return nullptr;
        }
        drives->drives_[best_drive].disk = best_disk;
        drives->drives_[best_drive].current = names;
    }
    drives->current_drive_ = best_drive;

    for (int d = 0; d < DRIVE_COUNT; ++d) {
        for (const std::string& root : drives->drives_[d].disks) {
            drives->root_paths_.emplace(root, d);
            struct stat st;
            if (::stat(root.c_str(), &st) == 0) {
                drives->root_ids_.push_back({st.st_dev, st.st_ino, d});
                drives->root_inodes_.insert(st.st_ino);
            }
        }
    }
    return drives;
}

std::unique_ptr<DosApi> make_host_drives(const std::function<const char*(const char*)>& get_env,
                                         const char* host_cwd, std::string* problem) {
    return HostDrives::create(get_env, host_cwd, problem);
}

HostDrives::~HostDrives() {
    for (Handle& handle : handles_)
        if (handle.fd >= 0) ::close(handle.fd);
    for (Search& search : searches_) end_search(search);
}

// ---------------------------------------------------------------- listings

bool HostDrives::not_writable(const struct stat& st) const {
    // From the mode bits that apply to the process, as the DOS read-only
    // bit is a property of the entry (the superuser: any write bit).
    if (euid_ == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (st.st_uid == euid_) return (st.st_mode & S_IWUSR) == 0;
    if (st.st_gid == egid_ || std::find(groups_.begin(), groups_.end(), st.st_gid) != groups_.end())
        return (st.st_mode & S_IWGRP) == 0;
    return (st.st_mode & S_IWOTH) == 0;
}

std::string HostDrives::cache_key(int drive, const std::string& host_directory) {
    std::string key(1, static_cast<char>('A' + drive));
    key += host_directory;
    return key;
}

bool HostDrives::other_root(int drive, const struct stat& st) const {
    for (const RootId& id : root_ids_)
        if (id.device == st.st_dev && id.inode == st.st_ino && id.drive != drive) return true;
    return false;
}

bool HostDrives::invisible_root(int drive, int dir_fd, const std::string& child_path,
                                const char* name, ino_t inode) const {
    auto path = root_paths_.find(child_path);
    if (path != root_paths_.end() && path->second != drive) return true;
    if (root_inodes_.count(inode) == 0) return false;
    struct stat st;
    if (::fstatat(dir_fd, name, &st, 0) != 0) return false;
    return other_root(drive, st);
}

std::shared_ptr<HostDrives::Listing> HostDrives::read_listing(int drive,
                                                              const std::string& host_directory,
                                                              int* keep_fd) {
    timespec before = coarse_now();
    DIR* dir = ::opendir(host_directory.c_str());
    if (dir == nullptr) return nullptr;
    int fd = ::dirfd(dir);
    struct stat dir_stat;
    if (::fstat(fd, &dir_stat) != 0) {
        ::closedir(dir);
        return nullptr;
    }
    ++listing_reads_;
    // The listing before the read is not needed any more (a search still
    // walking it keeps its own reference).
    forget(drive, host_directory);
    auto listing = std::make_shared<Listing>();
    listing->stamp = dir_stat.st_mtim;
    listing->settled = later(before, dir_stat.st_mtim);
    listing->read_at = before;
    while (struct dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        size_t length = std::strlen(name);
        if (!name_valid(name, length)) continue;
        bool directory = false;
        if (entry->d_type == DT_REG) {
            directory = false;
        } else if (entry->d_type == DT_DIR) {
            if (invisible_root(drive, fd, join(host_directory, name), name, entry->d_ino)) continue;
            directory = true;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(fd, name, &st, 0) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                auto path = root_paths_.find(join(host_directory, name));
                if ((path != root_paths_.end() && path->second != drive) || other_root(drive, st))
                    continue;
                directory = true;
            } else if (!S_ISREG(st.st_mode)) {
                continue;
            }
        } else {
            continue;
        }
        Entry item;
        upper_name(name, length, item.dos_name, sizeof item.dos_name);
        std::memcpy(item.host_name, name, length + 1);
        item.directory = directory;
        listing->entries.push_back(item);
    }
    if (keep_fd != nullptr) *keep_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    ::closedir(dir);

    // Of names differing only in case, the first in byte order of the host
    // names stays.
    std::sort(listing->entries.begin(), listing->entries.end(), [](const Entry& a, const Entry& b) {
        int by_name = std::strcmp(a.dos_name, b.dos_name);
        return by_name != 0 ? by_name < 0 : std::strcmp(a.host_name, b.host_name) < 0;
    });
    auto last = std::unique(
        listing->entries.begin(), listing->entries.end(),
        [](const Entry& a, const Entry& b) { return std::strcmp(a.dos_name, b.dos_name) == 0; });
    listing->entries.erase(last, listing->entries.end());
    if (listing->entries.capacity() > listing->entries.size() + listing->entries.size() / 4 + 16)
        listing->entries.shrink_to_fit();

    if (cached_entries_ + listing->entries.size() > MAX_CACHED_ENTRIES) drop_caches();
    cache_[cache_key(drive, host_directory)] = listing;
    cached_entries_ += listing->entries.size();
    return listing;
}

std::shared_ptr<const HostDrives::Listing> HostDrives::listing(int drive,
                                                               const std::string& host_directory) {
    auto found = cache_.find(cache_key(drive, host_directory));
    if (found != cache_.end()) return found->second;
    return read_listing(drive, host_directory);
}

bool HostDrives::lookup(int drive, const std::string& host_directory, const char* upper,
                        Entry* out) {
    std::shared_ptr<const Listing> current = listing(drive, host_directory);
    if (!current) return false;
    const Entry* entry = find_entry(*current, upper);
    if (entry == nullptr) {
        // A miss is checked against the host: the directory may have changed
        // outside the layer since it was read.
        // One read in the same clock tick as a change may have missed it: read
        // again once the clock has moved on.
        bool stale = !current->settled && later(coarse_now(), current->read_at);
        if (current->settled) {
            struct stat st;
            stale =
                ::stat(host_directory.c_str(), &st) != 0 || !same_time(st.st_mtim, current->stamp);
        }
        if (!stale) return false;
        current = read_listing(drive, host_directory);
        if (!current) return false;
        entry = find_entry(*current, upper);
        if (entry == nullptr) return false;
    }
    *out = *entry;
    return true;
}

std::shared_ptr<HostDrives::Listing> HostDrives::writable_listing(
    int drive, const std::string& host_directory) {
    auto found = cache_.find(cache_key(drive, host_directory));
    if (found == cache_.end()) return nullptr;
    // A search still walks the old one: it keeps its copy.
    if (found->second.use_count() > 1) found->second = std::make_shared<Listing>(*found->second);
    return found->second;
}

bool HostDrives::cache_current(int drive, const std::string& host_directory) {
    auto found = cache_.find(cache_key(drive, host_directory));
    if (found == cache_.end() || !found->second->settled) return false;
    struct stat st;
    return ::stat(host_directory.c_str(), &st) == 0 && same_time(st.st_mtim, found->second->stamp);
}

void HostDrives::forget(int drive, const std::string& host_directory) {
    auto found = cache_.find(cache_key(drive, host_directory));
    if (found == cache_.end()) return;
    cached_entries_ -= found->second->entries.size();
    cache_.erase(found);
}

void HostDrives::cache_insert(int drive, const std::string& host_directory, const Entry& entry,
                              bool current) {
    if (!current) {
        forget(drive, host_directory);
        return;
    }
    std::shared_ptr<Listing> target = writable_listing(drive, host_directory);
    if (!target) return;
    auto at = std::lower_bound(target->entries.begin(), target->entries.end(), entry, entry_less);
    if (at != target->entries.end() && std::strcmp(at->dos_name, entry.dos_name) == 0) {
        *at = entry;
    } else {
        target->entries.insert(at, entry);
        ++cached_entries_;
    }
    struct stat st;
    if (::stat(host_directory.c_str(), &st) == 0) target->stamp = st.st_mtim;
}

void HostDrives::cache_erase(int drive, const std::string& host_directory, const char* upper,
                             bool current) {
    if (!current) {
        forget(drive, host_directory);
        return;
    }
    std::shared_ptr<Listing> target = writable_listing(drive, host_directory);
    if (!target) return;
    auto at = std::lower_bound(
        target->entries.begin(), target->entries.end(), upper,
        [](const Entry& e, const char* name) { return std::strcmp(e.dos_name, name) < 0; });
    if (at != target->entries.end() && std::strcmp(at->dos_name, upper) == 0) {
        target->entries.erase(at);
        --cached_entries_;
    }
    struct stat st;
    if (::stat(host_directory.c_str(), &st) == 0) target->stamp = st.st_mtim;
}

void HostDrives::drop_caches() {
    cache_.clear();
    cached_entries_ = 0;
}

// ---------------------------------------------------------------- paths

int HostDrives::parse_drive(const char** path) const {
    const char* p = *path;
    if (p[0] != '\0' && p[1] == ':') {
        char letter = upper_char(p[0]);
        if (letter < 'A' || letter > 'Z') return ERR_INVALID_DRIVE;
        int drive = letter - 'A';
        if (!drives_[drive].mapped) return ERR_INVALID_DRIVE;
        *path = p + 2;
        return drive;
    }
    return current_drive_;
}

std::string HostDrives::host_of(int drive, const std::vector<std::string>& names) const {
    const Drive& d = drives_[drive];
    std::string host = d.disks[d.disk];
    for (const std::string& name : names) host = join(host, name);
    return host;
}

int HostDrives::resolve(const char* path, bool with_leaf, Resolved* out) {
    if (path == nullptr) return ERR_PATH_NOT_FOUND;
    const char* p = path;
    int drive = parse_drive(&p);
    if (drive < 0) return drive;
    out->drive = drive;
    std::vector<std::string> names;
    if (!is_separator(*p)) names = drives_[drive].current;

    std::vector<std::string> tokens;
    while (*p != '\0') {
        while (is_separator(*p)) ++p;
        const char* start = p;
        while (*p != '\0' && !is_separator(*p)) ++p;
        if (p > start) tokens.emplace_back(start, p);
    }
    size_t directory_count = tokens.size();
    out->leaf.clear();
    out->leaf_valid = false;
    out->leaf_upper[0] = '\0';
    if (with_leaf && !tokens.empty() && tokens.back() != "." && tokens.back() != "..") {
        out->leaf = tokens.back();
        --directory_count;
    }

    std::string host = host_of(drive, names);
    for (size_t i = 0; i < directory_count; ++i) {
        const std::string& token = tokens[i];
        if (token == ".") continue;
        if (token == "..") {
            if (!names.empty()) names.pop_back();  // never above the drive's root
            host = host_of(drive, names);
            continue;
        }
        std::string name = strip_trailing_dot(token);
        char upper[NAME_SIZE];
        if (!name_valid(name.c_str(), name.size()) ||
            !upper_name(name.c_str(), name.size(), upper, sizeof upper))
            return ERR_PATH_NOT_FOUND;
        Entry entry;
        if (!lookup(drive, host, upper, &entry) || !entry.directory) return ERR_PATH_NOT_FOUND;
        names.push_back(entry.host_name);
        host = join(host, entry.host_name);
    }
    if (!out->leaf.empty()) {
        std::string name = strip_trailing_dot(out->leaf);
        out->leaf_valid =
            name_valid(name.c_str(), name.size()) &&
            upper_name(name.c_str(), name.size(), out->leaf_upper, sizeof out->leaf_upper);
    }
    out->directories = std::move(names);
    out->host_directory = std::move(host);
    return 0;
}

// ---------------------------------------------------------------- files

HostDrives::Handle* HostDrives::handle_of(int handle) {
    int index = handle - HANDLE_BASE;
    if (index < 0 || index >= MAX_HANDLES || handles_[index].fd < 0) return nullptr;
    return &handles_[index];
}

int HostDrives::new_handle(int fd) {
    for (int i = 0; i < MAX_HANDLES; ++i) {
        if (handles_[i].fd < 0) {
            handles_[i] = Handle{};
            handles_[i].fd = fd;
            return HANDLE_BASE + i;
        }
    }
    ::close(fd);
    return ERR_TOO_MANY_OPEN_FILES;
}

bool HostDrives::try_other_disk(int drive, const char* upper) {
    Drive& d = drives_[drive];
    for (size_t k = 0; k < d.disks.size(); ++k) {
        if (static_cast<int>(k) == d.disk) continue;
        Entry entry;
        if (lookup(drive, d.disks[k], upper, &entry)) {
            d.disk = static_cast<int>(k);
            d.current.clear();
            return true;
        }
    }
    return false;
}

int HostDrives::open(const char* path, int mode) {
    int flags;
    switch (mode) {
        case OPEN_READ:
            flags = O_RDONLY;
            break;
        case OPEN_WRITE:
            flags = O_WRONLY;
            break;
        case OPEN_READ_WRITE:
            flags = O_RDWR;
            break;
        default:
            return ERR_INVALID_FUNCTION;
    }
    Resolved where;
    int result = resolve(path, true, &where);
    if (result < 0) return result;
    if (where.leaf.empty()) return ERR_ACCESS_DENIED;  // a directory
    if (!where.leaf_valid) return ERR_FILE_NOT_FOUND;
    Entry entry;
    if (!lookup(where.drive, where.host_directory, where.leaf_upper, &entry)) {
        // A drive with a changer puts in the first other disk that has the
        // file, for a file opened for reading in the root.
        if (mode != OPEN_READ || !where.directories.empty() ||
            !try_other_disk(where.drive, where.leaf_upper))
            return ERR_FILE_NOT_FOUND;
        where.host_directory = host_of(where.drive, {});
        if (!lookup(where.drive, where.host_directory, where.leaf_upper, &entry))
            return ERR_FILE_NOT_FOUND;
    }
    if (entry.directory) return ERR_ACCESS_DENIED;
    std::string host = join(where.host_directory, entry.host_name);
    int fd = ::open(host.c_str(), flags | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // Gone or renamed outside the layer: read the directory again.
        read_listing(where.drive, where.host_directory);
        if (!lookup(where.drive, where.host_directory, where.leaf_upper, &entry) || entry.directory)
            return ERR_FILE_NOT_FOUND;
        host = join(where.host_directory, entry.host_name);
        fd = ::open(host.c_str(), flags | O_CLOEXEC);
    }
    if (fd < 0) return error_of(errno, ERR_ACCESS_DENIED);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ERR_ACCESS_DENIED;
    }
    return new_handle(fd);
}

int HostDrives::create(const char* path) {
    Resolved where;
    int result = resolve(path, true, &where);
    if (result < 0) return result;
    if (where.leaf.empty()) return ERR_ACCESS_DENIED;
    if (!where.leaf_valid) return ERR_PATH_NOT_FOUND;
    Entry entry;
    bool exists = lookup(where.drive, where.host_directory, where.leaf_upper, &entry);
    if (exists && entry.directory) return ERR_ACCESS_DENIED;
    if (!exists) {
        std::memcpy(entry.dos_name, where.leaf_upper, sizeof entry.dos_name);
        entry.directory = false;
        std::memcpy(entry.host_name, where.leaf_upper, sizeof entry.host_name);
    }
    std::string host = join(where.host_directory, entry.host_name);
    bool current = !exists && cache_current(where.drive, where.host_directory);
    int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return error_of(errno, ERR_ACCESS_DENIED);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ERR_ACCESS_DENIED;
    }
    int handle = new_handle(fd);
    if (handle >= 0 && !exists) cache_insert(where.drive, where.host_directory, entry, current);
    return handle;
}

long HostDrives::read(int handle, void* buffer, unsigned long count) {
    Handle* h = handle_of(handle);
    if (h == nullptr) return ERR_INVALID_HANDLE;
    char* to = static_cast<char*>(buffer);
    unsigned long done = 0;
    while (done < count) {
        ssize_t got = ::read(h->fd, to + done, count - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (done > 0) break;
            return error_of(errno, ERR_READ_FAULT);
        }
        if (got == 0) break;
        done += static_cast<unsigned long>(got);
    }
    return static_cast<long>(done);
}

long HostDrives::write(int handle, const void* buffer, unsigned long count) {
    Handle* h = handle_of(handle);
    if (h == nullptr) return ERR_INVALID_HANDLE;
    const char* from = static_cast<const char*>(buffer);
    unsigned long done = 0;
    while (done < count) {
        ssize_t put = ::write(h->fd, from + done, count - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            // As DOS reports a full disk: fewer bytes written than asked.
            if (done > 0) break;
            return error_of(errno, ERR_WRITE_FAULT);
        }
        if (put == 0) break;
        done += static_cast<unsigned long>(put);
    }
    return static_cast<long>(done);
}

long HostDrives::seek(int handle, long offset, int origin) {
    Handle* h = handle_of(handle);
    if (h == nullptr) return ERR_INVALID_HANDLE;
    int whence;
    switch (origin) {
        case SEEK_FROM_START:
            whence = SEEK_SET;
            break;
        case SEEK_FROM_CURRENT:
            whence = SEEK_CUR;
            break;
        case SEEK_FROM_END:
            whence = SEEK_END;
            break;
        default:
            return ERR_INVALID_FUNCTION;
    }
    off_t position = ::lseek(h->fd, static_cast<off_t>(offset), whence);
    if (position < 0) return ERR_INVALID_FUNCTION;
    return static_cast<long>(position);
}

int HostDrives::commit(int handle) {
    Handle* h = handle_of(handle);
    if (h == nullptr) return ERR_INVALID_HANDLE;
    if (::fsync(h->fd) != 0) return error_of(errno, ERR_WRITE_FAULT);
    return 0;
}

int HostDrives::close(int handle) {
    Handle* h = handle_of(handle);
    if (h == nullptr) return ERR_INVALID_HANDLE;
    // DOS puts a time set on an open file on it when it is closed, whatever
    // was written after.
    if (h->time_pending) {
        timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = static_cast<time_t>(h->time.seconds);
        times[1].tv_nsec = h->time.nanoseconds;
        ::futimens(h->fd, times);
    }
    int fd = h->fd;
    *h = Handle{};
    if (::close(fd) != 0 && errno != EINTR) return error_of(errno, ERR_WRITE_FAULT);
    return 0;
}

int HostDrives::get_file_time(int handle, FileTime* time) {
    Handle* h = handle_of(handle);
    if (h == nullptr) return ERR_INVALID_HANDLE;
    struct stat st;
    if (::fstat(h->fd, &st) != 0) return error_of(errno, ERR_ACCESS_DENIED);
    time->seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    time->nanoseconds = static_cast<int32_t>(st.st_mtim.tv_nsec);
    return 0;
}

int HostDrives::set_file_time(int handle, const FileTime& time) {
    Handle* h = handle_of(handle);
    if (h == nullptr) return ERR_INVALID_HANDLE;
    if (time.nanoseconds < 0 || time.nanoseconds > 999999999) return ERR_INVALID_FUNCTION;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(time.seconds);
    times[1].tv_nsec = time.nanoseconds;
    if (::futimens(h->fd, times) != 0) return error_of(errno, ERR_ACCESS_DENIED);
    h->time_pending = true;
    h->time = time;
    return 0;
}

int HostDrives::remove(const char* path) {
    Resolved where;
    int result = resolve(path, true, &where);
    if (result < 0) return result;
    if (where.leaf.empty()) return ERR_ACCESS_DENIED;
    if (!where.leaf_valid) return ERR_FILE_NOT_FOUND;
    Entry entry;
    if (!lookup(where.drive, where.host_directory, where.leaf_upper, &entry))
        return ERR_FILE_NOT_FOUND;
    if (entry.directory) return ERR_ACCESS_DENIED;
    std::string host = join(where.host_directory, entry.host_name);
    bool current = cache_current(where.drive, where.host_directory);
    if (::unlink(host.c_str()) != 0) {
        int error = errno;
        if (error == ENOENT) read_listing(where.drive, where.host_directory);
        return error_of(error, ERR_ACCESS_DENIED);
    }
    cache_erase(where.drive, where.host_directory, where.leaf_upper, current);
    return 0;
}

int HostDrives::rename(const char* from, const char* to) {
    Resolved source, target;
    int result = resolve(from, true, &source);
    if (result < 0) return result;
    if (source.leaf.empty()) return ERR_ACCESS_DENIED;
    if (!source.leaf_valid) return ERR_FILE_NOT_FOUND;
    Entry moving;
    if (!lookup(source.drive, source.host_directory, source.leaf_upper, &moving))
        return ERR_FILE_NOT_FOUND;

    result = resolve(to, true, &target);
    if (result < 0) return result;
    if (target.leaf.empty() || !target.leaf_valid) return ERR_ACCESS_DENIED;
    if (target.drive != source.drive || drives_[target.drive].disk != drives_[source.drive].disk)
        return ERR_ACCESS_DENIED;  // not the same device
    Entry existing;
    bool exists = lookup(target.drive, target.host_directory, target.leaf_upper, &existing);
    std::string from_host = join(source.host_directory, moving.host_name);
    std::string to_name = exists ? existing.host_name : target.leaf_upper;
    std::string to_host = join(target.host_directory, to_name);
    if (exists && from_host == to_host) return 0;
    if (exists && (existing.directory || moving.directory)) return ERR_ACCESS_DENIED;

    bool source_current = cache_current(source.drive, source.host_directory);
    bool target_current = cache_current(target.drive, target.host_directory);
    if (::rename(from_host.c_str(), to_host.c_str()) != 0) {
        int error = errno;
        if (error == ENOENT) drop_caches();
        return error_of(error, ERR_ACCESS_DENIED);
    }
    if (verify_) {
        sync_directory(target.host_directory);
        if (target.host_directory != source.host_directory) sync_directory(source.host_directory);
    }
    if (moving.directory) {
        drop_caches();  // every listing below it has a new path
        return 0;
    }
    cache_erase(source.drive, source.host_directory, source.leaf_upper, source_current);
    Entry placed;
    std::memcpy(placed.dos_name, target.leaf_upper, sizeof placed.dos_name);
    placed.directory = false;
    std::snprintf(placed.host_name, sizeof placed.host_name, "%s", to_name.c_str());
    cache_insert(target.drive, target.host_directory, placed, target_current && source_current);
    return 0;
}

// ---------------------------------------------------------------- directories

int HostDrives::make_dir(const char* path) {
    Resolved where;
    int result = resolve(path, true, &where);
    if (result < 0) return result;
    if (where.leaf.empty()) return ERR_ACCESS_DENIED;
    if (!where.leaf_valid) return ERR_PATH_NOT_FOUND;
    Entry entry;
    if (lookup(where.drive, where.host_directory, where.leaf_upper, &entry))
        return ERR_ACCESS_DENIED;
    std::string host = join(where.host_directory, where.leaf_upper);
    bool current = cache_current(where.drive, where.host_directory);
    if (::mkdir(host.c_str(), 0777) != 0) return error_of(errno, ERR_ACCESS_DENIED);
    std::memcpy(entry.dos_name, where.leaf_upper, sizeof entry.dos_name);
    entry.directory = true;
    std::memcpy(entry.host_name, where.leaf_upper, sizeof entry.host_name);
    cache_insert(where.drive, where.host_directory, entry, current);
    return 0;
}

int HostDrives::change_dir(const char* path) {
    Resolved where;
    int result = resolve(path, false, &where);
    if (result < 0) return result;
    size_t length = 3;
    for (const std::string& name : where.directories) length += name.size() + 1;
    if (length > static_cast<size_t>(PATH_TEXT_SIZE - 1)) return ERR_PATH_NOT_FOUND;
    drives_[where.drive].current = std::move(where.directories);
    return 0;
}

void HostDrives::set_current_drive(int drive) {
    if (drive_exists(drive)) current_drive_ = drive;
}

bool HostDrives::drive_exists(int drive) {
    return drive >= 0 && drive < DRIVE_COUNT && drives_[drive].mapped;
}

int HostDrives::get_current_dir(int drive, char* buffer, int size) {
    if (drive == -1) drive = current_drive_;
    if (!drive_exists(drive)) return ERR_INVALID_DRIVE;
    if (buffer == nullptr || size <= 0) return ERR_INVALID_FUNCTION;
    std::string text;
    text += static_cast<char>('A' + drive);
    text += ":\\";
    const std::vector<std::string>& names = drives_[drive].current;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += '\\';
        for (char c : names[i]) text += upper_char(c);
    }
    if (text.size() >= static_cast<size_t>(size)) {
        buffer[0] = '\0';
        return ERR_INVALID_FUNCTION;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}

// ---------------------------------------------------------------- searches

int HostDrives::find_first(const char* spec, unsigned attributes, FindBlock* block) {
    if (spec == nullptr || block == nullptr) return ERR_PATH_NOT_FOUND;
    std::memset(block, 0, sizeof *block);
    const char* p = spec;
    int drive = parse_drive(&p);
    if (drive < 0) return drive;
    const char* last = nullptr;
    for (const char* q = p; *q != '\0'; ++q)
        if (is_separator(*q)) last = q;
    std::string directory(spec, static_cast<size_t>((last ? last + 1 : p) - spec));
    std::string pattern(last ? last + 1 : p);
    if (directory.empty()) directory = std::string(1, static_cast<char>('A' + drive)) + ":";

    Resolved where;
    int result = resolve(directory.c_str(), false, &where);
    if (result < 0) return result;
    if (pattern.empty() || pattern.size() > MAX_PATTERN || pattern == "." || pattern == ".." ||
        !pattern_valid(pattern.c_str()))
        return ERR_FILE_NOT_FOUND;
    if (attributes == ATTR_VOLUME) return ERR_FILE_NOT_FOUND;  // no entry is a volume label
    for (char& c : pattern) c = upper_char(c);

    int dir_fd = -1;
    std::shared_ptr<Listing> fresh = read_listing(where.drive, where.host_directory, &dir_fd);
    if (!fresh) return ERR_PATH_NOT_FOUND;

    int slot = 0;
    for (int i = 0; i < MAX_SEARCHES; ++i) {
        if (!searches_[i].listing) {
            slot = i;
            break;
        }
        if (searches_[i].last_used < searches_[slot].last_used) slot = i;
    }
    Search& search = searches_[slot];
    end_search(search);
    search.listing = fresh;
    search.dir_fd = dir_fd;
    search.host_directory = where.host_directory;
    search.parent_directory.clear();
    search.dots = false;
    if (!where.directories.empty()) {
        std::vector<std::string> parent = where.directories;
        parent.pop_back();
        search.parent_directory = host_of(where.drive, parent);
        search.dots = (attributes & ATTR_DIRECTORY) != 0 && (pattern == "*" || pattern == "*.*");
    }
    search.pattern = pattern;
    search.attributes = attributes;
    search.generation = next_generation_++;
    search.last_used = ++search_clock_;

    std::memcpy(block->reserved, SEARCH_MAGIC, sizeof SEARCH_MAGIC);
    block->reserved[4] = static_cast<unsigned char>(slot);
    put_u32(block->reserved + 5, search.generation);
    put_u32(block->reserved + 9, 0);
    return next_match(block, ERR_FILE_NOT_FOUND);
}

int HostDrives::find_next(FindBlock* block) {
    if (block == nullptr) return ERR_NO_MORE_FILES;
    return next_match(block, ERR_NO_MORE_FILES);
}

int HostDrives::next_match(FindBlock* block, int none_error) {
    if (std::memcmp(block->reserved, SEARCH_MAGIC, sizeof SEARCH_MAGIC) != 0)
        return ERR_NO_MORE_FILES;
    int slot = block->reserved[4];
    if (slot >= MAX_SEARCHES) return ERR_NO_MORE_FILES;
    Search& search = searches_[slot];
    if (!search.listing || search.generation != get_u32(block->reserved + 5))
        return ERR_NO_MORE_FILES;
    uint32_t index = get_u32(block->reserved + 9);
    uint32_t total = static_cast<uint32_t>(search.listing->entries.size()) + (search.dots ? 2 : 0);
    for (; index < total; ++index) {
        if (fill_found(search, index, block)) {
            put_u32(block->reserved + 9, index + 1);
            search.last_used = ++search_clock_;
            return 0;
        }
    }
    end_search(search);
    put_u32(block->reserved + 5, 0);
    return none_error;
}

void HostDrives::end_search(Search& search) {
    if (search.dir_fd >= 0) ::close(search.dir_fd);
    search = Search{};
}

bool HostDrives::fill_found(Search& search, uint32_t index, FindBlock* block) {
    const char* name;
    bool directory;
    struct stat st;
    uint32_t dots = search.dots ? 2 : 0;
    if ((search.attributes & SEARCH_NAMES_ONLY) != 0) {
        // Names and kinds as the listing read them; nothing else is asked.
        if (index < dots) {
            name = index == 0 ? "." : "..";
            directory = true;
        } else {
            const Entry& entry = search.listing->entries[index - dots];
            if (!wildcard_match(search.pattern.c_str(), entry.dos_name)) return false;
            if (entry.directory && (search.attributes & ATTR_DIRECTORY) == 0) return false;
            name = entry.dos_name;
            directory = entry.directory;
        }
        block->attribute = directory ? ATTR_DIRECTORY : ATTR_ARCHIVE;
        block->time = 0;
        block->date = 0;
        block->size = 0;
        std::memset(block->name, 0, sizeof block->name);
        std::snprintf(block->name, sizeof block->name, "%s", name);
        return true;
    }
    if (index < dots) {
        name = index == 0 ? "." : "..";
        directory = true;
        int result =
            index == 0 && search.dir_fd >= 0
                ? ::fstat(search.dir_fd, &st)
                : ::stat((index == 0 ? search.host_directory : search.parent_directory).c_str(),
                         &st);
        if (result != 0) return false;
    } else {
        const Entry& entry = search.listing->entries[index - dots];
        if (!wildcard_match(search.pattern.c_str(), entry.dos_name)) return false;
        if (entry.directory && (search.attributes & ATTR_DIRECTORY) == 0) return false;
        name = entry.dos_name;
        directory = entry.directory;
        // Relative to the directory the search holds open: no path walk.
        int result = search.dir_fd >= 0
                         ? ::fstatat(search.dir_fd, entry.host_name, &st, 0)
                         : ::stat(join(search.host_directory, entry.host_name).c_str(), &st);
        if (result != 0) return false;  // gone since the listing was read
    }
    if (S_ISDIR(st.st_mode) != directory) return false;
    unsigned char attribute = directory ? ATTR_DIRECTORY : ATTR_ARCHIVE;
    if (not_writable(st)) attribute |= ATTR_READ_ONLY;
    block->attribute = attribute;
    uint16_t time = 0, date = 0;  // the block is packed: its fields are set by value
    dos_stamp(st.st_mtim.tv_sec, &time, &date);
    block->time = time;
    block->date = date;
    uint64_t size = directory ? 0 : static_cast<uint64_t>(st.st_size);
    block->size = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
    std::memset(block->name, 0, sizeof block->name);
    std::snprintf(block->name, sizeof block->name, "%s", name);
    return true;
}

// ---------------------------------------------------------------- drives

int HostDrives::get_free_space(int drive, FreeSpace* space) {
    if (drive == -1) drive = current_drive_;
    if (!drive_exists(drive)) return ERR_INVALID_DRIVE;
    const Drive& d = drives_[drive];
    if (d.space_overridden) {
        *space = d.space;
        return 0;
    }
    struct statvfs fs;
    if (::statvfs(d.disks[d.disk].c_str(), &fs) != 0) return ERR_INVALID_DRIVE;
    uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    uint64_t available = static_cast<uint64_t>(fs.f_bavail) * unit / CLUSTER_BYTES;
    uint64_t total = static_cast<uint64_t>(fs.f_blocks) * unit / CLUSTER_BYTES;
    space->sectors_per_cluster = 64;
    space->bytes_per_sector = 512;
    space->available_clusters = static_cast<uint16_t>(std::min(available, MAX_CLUSTERS));
    space->total_clusters = static_cast<uint16_t>(std::min(total, MAX_CLUSTERS));
    return 0;
}

void HostDrives::set_free_space_override(int drive, const FreeSpace& space) {
    if (drive < 0 || drive >= DRIVE_COUNT) return;
    drives_[drive].space_overridden = true;
    drives_[drive].space = space;
}

void HostDrives::clear_free_space_override(int drive) {
    if (drive < 0 || drive >= DRIVE_COUNT) return;
    drives_[drive].space_overridden = false;
}

int HostDrives::current_disk(int drive) const {
    if (drive < 0 || drive >= DRIVE_COUNT || !drives_[drive].mapped) return -1;
    return drives_[drive].disk;
}

std::string HostDrives::drive_root(int drive) const {
    if (drive < 0 || drive >= DRIVE_COUNT || !drives_[drive].mapped) return "";
    return drives_[drive].disks[drives_[drive].disk];
}

// ---------------------------------------------------------------- host paths

int HostDrives::dos_to_host(const char* dos_path, char* host_path, int size) {
    if (host_path == nullptr || size <= 0) return ERR_INVALID_FUNCTION;
    Resolved where;
    int result = resolve(dos_path, true, &where);
    if (result < 0) return result;
    std::string host = where.host_directory;
    if (!where.leaf.empty()) {
        // A name that is no DOS name never reaches the host.
        if (!where.leaf_valid) return ERR_PATH_NOT_FOUND;
        Entry entry;
        if (lookup(where.drive, where.host_directory, where.leaf_upper, &entry))
            host = join(host, entry.host_name);
        else
            host = join(host, strip_trailing_dot(where.leaf));
    }
    if (host.size() >= static_cast<size_t>(size)) return ERR_INVALID_FUNCTION;
    std::memcpy(host_path, host.c_str(), host.size() + 1);
    return 0;
}

int HostDrives::host_to_dos(const char* host_path, char* dos_path, int size) {
    if (host_path == nullptr || host_path[0] == '\0' || dos_path == nullptr || size <= 0)
        return ERR_INVALID_FUNCTION;
    std::string candidates[2];
    candidates[0] = absolute(host_path, host_cwd_);
    candidates[1] = canonical(candidates[0]);
    for (const std::string& path : candidates) {
        int best_drive = -1;
        size_t best_length = 0;
        std::string best_rest;
        for (int d = 0; d < DRIVE_COUNT; ++d) {
            if (!drives_[d].mapped) continue;
            const std::string& root = drives_[d].disks[drives_[d].disk];
            std::string rest;
            if (holds(root, path, &rest) && (best_drive < 0 || root.size() > best_length)) {
                best_drive = d;
                best_length = root.size();
                best_rest = rest;
            }
        }
        if (best_drive < 0) continue;
        std::string text;
        text += static_cast<char>('A' + best_drive);
        text += ":\\";
        bool valid = true;
        std::vector<std::string> names = split_host(best_rest);
        for (size_t i = 0; i < names.size() && valid; ++i) {
            valid = name_valid(names[i].c_str(), names[i].size());
            if (i > 0) text += '\\';
            for (char c : names[i]) text += upper_char(c);
        }
        if (!valid) continue;
        if (text.size() >= static_cast<size_t>(size)) return ERR_INVALID_FUNCTION;
        std::memcpy(dos_path, text.c_str(), text.size() + 1);
        return 0;
    }
    return ERR_PATH_NOT_FOUND;
}

// A directory's entries to stable storage. A file system that cannot
// flush a directory (EINVAL) keeps its entries without it.
int HostDrives::commit_dir(const char* path) {
    Resolved where;
    int result = resolve(path, false, &where);
    if (result < 0) return result;
    int fd = ::open(where.host_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return error_of(errno, ERR_PATH_NOT_FOUND);
    int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (error != 0 && error != EINVAL) return error_of(error, ERR_WRITE_FAULT);
    return 0;
}

}  // namespace dos
