#include "platform/linux/host_drives.h"

#include <cstring>

#include "platform/core/dos_names.h"
#include "platform/core/dos_paths.h"

namespace dos {

namespace {

constexpr size_t MAX_PATTERN = 64;

// A new entry of the name as the layer writes it: in upper case.
Entry new_entry(const char* upper, bool directory) {
    Entry entry;
    std::memcpy(entry.dos_name, upper, sizeof entry.dos_name);
    std::memcpy(entry.host_name, upper, sizeof entry.host_name);
    entry.directory = directory;
    return entry;
}

// Copies text into a buffer of size bytes; ERR_INVALID_FUNCTION when it does not fit.
int put_text(const std::string& text, char* buffer, int size) {
    if (text.size() >= static_cast<size_t>(size)) return ERR_INVALID_FUNCTION;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- start-up

HostDrives::HostDrives(const HostDrivesOptions& options)
    : options_(options), listings_(options.test), paths_(drives_, listings_) {}

std::unique_ptr<HostDrives> HostDrives::create(
    const std::function<const char*(const char*)>& get_env, const char* host_cwd,
    std::string* problem, const HostDrivesOptions& options) {
    std::unique_ptr<HostDrives> drives(new HostDrives(options));
    if (!drives->drives_.start(get_env, host_cwd, options.test, problem)) return nullptr;
    return drives;
}

void HostDrives::drop_caches() { listings_.drop(); }

// ---------------------------------------------------------------- files

int HostDrives::leaf_of(const char* path, int invalid_error, Resolved* where) {
    int result = paths_.resolve(path, true, where);
    if (result < 0) return result;
    if (where->leaf.empty()) return ERR_ACCESS_DENIED;  // a directory
    if (!where->leaf_valid) return invalid_error;
    return 0;
}

bool HostDrives::try_other_disk(int drive, const char* upper) {
    const Drive& d = drives_.drive(drive);
    for (size_t k = 0; k < d.disks.size(); ++k) {
        if (static_cast<int>(k) == d.disk) continue;
        Entry entry;
        if (listings_.lookup({drive, d.disks[k].get(), d.disks[k]->root()}, upper, &entry)) {
            drives_.insert(drive, static_cast<int>(k));
            return true;
        }
    }
    return false;
}

int HostDrives::find_for_open(Resolved& where, int mode, Entry* entry) {
    if (paths_.find_leaf(where, entry)) return 0;
    // A drive with a changer puts in the first other disk that has the
    // file, for a file opened for reading in the root.
    if (mode != OPEN_READ || !where.directories.empty() ||
        !try_other_disk(where.place.drive, where.leaf_upper))
        return ERR_FILE_NOT_FOUND;
    where.place = paths_.place(where.place.drive, {});
    return paths_.find_leaf(where, entry) ? 0 : ERR_FILE_NOT_FOUND;
}

int HostDrives::open(const char* path, int mode) {
    if (mode != OPEN_READ && mode != OPEN_WRITE && mode != OPEN_READ_WRITE)
        return ERR_INVALID_FUNCTION;
    Resolved where;
    Entry entry;
    int result = leaf_of(path, ERR_FILE_NOT_FOUND, &where);
    if (result == 0) result = find_for_open(where, mode, &entry);
    if (result < 0) return result;
    if (entry.directory) return ERR_ACCESS_DENIED;
    Disk& disk = *where.place.disk;
    std::unique_ptr<DiskFile> file;
    result = disk.open_file(join(where.place.directory, entry.host_name), mode, &file);
    if (result == DISK_GONE) {
        // Gone or renamed outside the layer: read the directory again.
        listings_.read(where.place, nullptr);
        if (!paths_.find_leaf(where, &entry) || entry.directory) return ERR_FILE_NOT_FOUND;
        result = disk.open_file(join(where.place.directory, entry.host_name), mode, &file);
    }
    if (result < 0) return dos_error(result);
    return handles_.add(std::move(file));
}

int HostDrives::create(const char* path) {
    Resolved where;
    int result = leaf_of(path, ERR_PATH_NOT_FOUND, &where);
    if (result < 0) return result;
    Entry entry;
    bool exists = paths_.find_leaf(where, &entry);
    if (exists && entry.directory) return ERR_ACCESS_DENIED;
    if (!exists) entry = new_entry(where.leaf_upper, false);
    bool current = !exists && listings_.current(where.place);
    std::unique_ptr<DiskFile> file;
    result = where.place.disk->create_file(join(where.place.directory, entry.host_name), &file);
    if (result < 0) return dos_error(result);
    int handle = handles_.add(std::move(file));
    if (handle >= 0 && !exists) listings_.insert(where.place, entry, current);
    return handle;
}

long HostDrives::read(int handle, void* buffer, unsigned long count) {
    return handles_.read(handle, buffer, count);
}

long HostDrives::write(int handle, const void* buffer, unsigned long count) {
    return handles_.write(handle, buffer, count);
}

long HostDrives::seek(int handle, long offset, int origin) {
    return handles_.seek(handle, offset, origin);
}

int HostDrives::commit(int handle) { return handles_.commit(handle); }
int HostDrives::close(int handle) { return handles_.close(handle); }

int HostDrives::get_file_time(int handle, FileTime* time) {
    return handles_.get_time(handle, time);
}

int HostDrives::set_file_time(int handle, const FileTime& time) {
    return handles_.set_time(handle, time);
}

int HostDrives::remove(const char* path) {
    Resolved where;
    Entry entry;
    int result = leaf_of(path, ERR_FILE_NOT_FOUND, &where);
    if (result < 0) return result;
    if (!paths_.find_leaf(where, &entry)) return ERR_FILE_NOT_FOUND;
    if (entry.directory) return ERR_ACCESS_DENIED;
    bool current = listings_.current(where.place);
    result = where.place.disk->remove_file(join(where.place.directory, entry.host_name));
    if (result == DISK_GONE) listings_.read(where.place, nullptr);
    if (result < 0) return dos_error(result);
    listings_.erase(where.place, where.leaf_upper, current);
    return 0;
}

int HostDrives::rename(const char* from, const char* to) {
    Resolved source, target;
    Entry moving, existing;
    int result = leaf_of(from, ERR_FILE_NOT_FOUND, &source);
    if (result < 0) return result;
    if (!paths_.find_leaf(source, &moving)) return ERR_FILE_NOT_FOUND;
    result = leaf_of(to, ERR_ACCESS_DENIED, &target);
    if (result < 0) return result;
    if (target.place.drive != source.place.drive || target.place.disk != source.place.disk)
        return ERR_ACCESS_DENIED;  // not the same device
    bool exists = paths_.find_leaf(target, &existing);
    std::string to_name = exists ? existing.host_name : target.leaf_upper;
    std::string from_host = join(source.place.directory, moving.host_name);
    std::string to_host = join(target.place.directory, to_name);
    if (exists && from_host == to_host) return 0;
    if (exists && (existing.directory || moving.directory)) return ERR_ACCESS_DENIED;
    return move_entry(source, target, moving, to_name);
}

int HostDrives::move_entry(const Resolved& source, const Resolved& target, const Entry& moving,
                           const std::string& to_name) {
    bool source_current = listings_.current(source.place);
    bool target_current = listings_.current(target.place);
    Disk& disk = *source.place.disk;
    int result = disk.rename(join(source.place.directory, moving.host_name),
                             join(target.place.directory, to_name));
    if (result == DISK_GONE) drop_caches();
    if (result < 0) return dos_error(result);
    if (verify_) {
        disk.sync_directory(target.place.directory);
        if (target.place.directory != source.place.directory)
            disk.sync_directory(source.place.directory);
    }
    if (moving.directory) {
        drop_caches();  // every listing below it has a new path
        return 0;
    }
    listings_.erase(source.place, source.leaf_upper, source_current);
    Entry placed = new_entry(target.leaf_upper, false);
    std::memcpy(placed.host_name, to_name.c_str(), to_name.size() + 1);
    listings_.insert(target.place, placed, target_current && source_current);
    return 0;
}

// ---------------------------------------------------------------- directories

int HostDrives::make_dir(const char* path) {
    Resolved where;
    int result = leaf_of(path, ERR_PATH_NOT_FOUND, &where);
    if (result < 0) return result;
    Entry entry;
    if (paths_.find_leaf(where, &entry)) return ERR_ACCESS_DENIED;
    bool current = listings_.current(where.place);
    result = where.place.disk->make_dir(join(where.place.directory, where.leaf_upper));
    if (result < 0) return dos_error(result);
    listings_.insert(where.place, new_entry(where.leaf_upper, true), current);
    return 0;
}

int HostDrives::change_dir(const char* path) {
    Resolved where;
    int result = paths_.resolve(path, false, &where);
    if (result < 0) return result;
    if (!path_fits(where.directories)) return ERR_PATH_NOT_FOUND;
    drives_.drive(where.place.drive).current = std::move(where.directories);
    return 0;
}

void HostDrives::set_current_drive(int drive) {
    if (drive_exists(drive)) drives_.set_current_drive(drive);
}

bool HostDrives::drive_exists(int drive) { return drives_.mapped(drive); }

int HostDrives::get_current_dir(int drive, char* buffer, int size) {
    if (drive == -1) drive = drives_.current_drive();
    if (!drive_exists(drive)) return ERR_INVALID_DRIVE;
    if (buffer == nullptr || size <= 0) return ERR_INVALID_FUNCTION;
    int result = put_text(dos_path_text(drive, drives_.drive(drive).current), buffer, size);
    if (result < 0) buffer[0] = '\0';
    return result;
}

int HostDrives::get_free_space(int drive, FreeSpace* space) {
    if (drive == -1) drive = drives_.current_drive();
    if (!drive_exists(drive)) return ERR_INVALID_DRIVE;
    if (options_.test != nullptr && options_.test->space_given[drive]) {
        *space = options_.test->space[drive];
        return 0;
    }
    return drives_.drive(drive).inserted().free_space(space);
}

// ---------------------------------------------------------------- searches

int HostDrives::search_of(const char* spec, unsigned attributes, Search* search) {
    const char* p = spec;
    int drive = drives_.parse_drive(&p);
    if (drive < 0) return drive;
    const char* last = nullptr;
    for (const char* q = p; *q != '\0'; ++q)
        if (is_separator(*q)) last = q;
    std::string directory(spec, static_cast<size_t>((last ? last + 1 : p) - spec));
    std::string pattern(last ? last + 1 : p);
    if (directory.empty()) directory = std::string(1, static_cast<char>('A' + drive)) + ":";
    Resolved where;
    int result = paths_.resolve(directory.c_str(), false, &where);
    if (result < 0) return result;
    if (pattern.empty() || pattern.size() > MAX_PATTERN || pattern == "." || pattern == ".." ||
        !pattern_valid(pattern.c_str()))
        return ERR_FILE_NOT_FOUND;
    if (attributes == ATTR_VOLUME) return ERR_FILE_NOT_FOUND;  // no entry is a volume label
    for (char& c : pattern) c = upper_char(c);
    search->listing = listings_.read(where.place, &search->directory);
    if (!search->listing) return ERR_PATH_NOT_FOUND;
    search->disk = where.place.disk;
    search->host_directory = where.place.directory;
    if (!where.directories.empty()) {
        std::vector<std::string> parent = where.directories;
        parent.pop_back();
        search->parent_directory = drives_.host_of(where.place.drive, parent);
        search->dots = (attributes & ATTR_DIRECTORY) != 0 && (pattern == "*" || pattern == "*.*");
    }
    search->pattern = std::move(pattern);
    search->attributes = attributes;
    return 0;
}

int HostDrives::find_first(const char* spec, unsigned attributes, FindBlock* block) {
    if (spec == nullptr || block == nullptr) return ERR_PATH_NOT_FOUND;
    std::memset(block, 0, sizeof *block);
    Search search;
    int result = search_of(spec, attributes, &search);
    if (result < 0) return result;
    return searches_.begin(std::move(search), block);
}

int HostDrives::find_next(FindBlock* block) {
    if (block == nullptr) return ERR_NO_MORE_FILES;
    return searches_.next(block, ERR_NO_MORE_FILES);
}

// ---------------------------------------------------------------- host paths

int HostDrives::dos_to_host(const char* dos_path, char* host_path, int size) {
    if (host_path == nullptr || size <= 0) return ERR_INVALID_FUNCTION;
    Resolved where;
    int result = paths_.resolve(dos_path, true, &where);
    if (result < 0) return result;
    std::string host = where.place.directory;
    if (!where.leaf.empty()) {
        // A name that is no DOS name never reaches the host.
        if (!where.leaf_valid) return ERR_PATH_NOT_FOUND;
        Entry entry;
        if (paths_.find_leaf(where, &entry))
            host = join(host, entry.host_name);
        else
            host = join(host, strip_trailing_dot(where.leaf));
    }
    return put_text(host, host_path, size);
}

int HostDrives::host_to_dos(const char* host_path, char* dos_path, int size) {
    if (host_path == nullptr || host_path[0] == '\0' || dos_path == nullptr || size <= 0)
        return ERR_INVALID_FUNCTION;
    std::string text;
    int result = drives_.host_to_dos(host_path, &text);
    if (result < 0) return result;
    return put_text(text, dos_path, size);
}

}  // namespace dos
