#include "platform/linux/drive_entries.h"

#include <cstring>

#include "platform/core/dos_paths.h"
#include "platform/linux/device_files.h"

namespace dos {

namespace {

// A new entry of the name as the layer writes it: in upper case.
Entry new_entry(const char* upper, bool directory) {
    Entry entry;
    std::memcpy(entry.dos_name, upper, sizeof entry.dos_name);
    std::memcpy(entry.host_name, upper, sizeof entry.host_name);
    entry.directory = directory;
    return entry;
}

}  // namespace

int DriveEntries::leaf_of(const char* path, int invalid_error, Resolved* where) {
    int result = paths_.resolve(path, true, where);
    if (result < 0) return result;
    if (where->leaf.empty()) return ERR_ACCESS_DENIED;  // a directory
    if (!where->leaf_valid) return invalid_error;
    return 0;
}

bool DriveEntries::device(const Resolved& where) {
    return where.leaf_valid && device_name(where.leaf_upper);
}

// A disk's read error that is no missing file: an I/O error (a damaged disk)
// or a shortage of descriptors. A directory closed to the user holds no file
// it can open (another disk of a changer may have it).
namespace {
bool read_failed(int error) { return error == ERR_READ_FAULT || error == ERR_TOO_MANY_OPEN_FILES; }
}  // namespace

int DriveEntries::try_other_disk(int drive, const char* upper) {
    const Drive& d = drives_.drive(drive);
    for (size_t k = 0; k < d.disks.size(); ++k) {
        if (static_cast<int>(k) == d.disk) continue;
        Entry entry;
        int error = ERR_FILE_NOT_FOUND;
        if (listings_.lookup({drive, d.disks[k].get(), d.disks[k]->root()}, upper, &entry,
                             &error)) {
            drives_.insert(drive, static_cast<int>(k));
            return 1;
        }
        if (read_failed(error)) return error;
    }
    return 0;
}

int DriveEntries::find_for_open(Resolved& where, int mode, Entry* entry) {
    int error = ERR_FILE_NOT_FOUND;
    if (paths_.find_leaf(where, entry, &error)) return 0;
    if (read_failed(error)) return error;
    // A drive with a changer puts in the first other disk that has the
    // file, for a file opened for reading in the root.
    if (mode != OPEN_READ || !where.directories.empty()) return ERR_FILE_NOT_FOUND;
    int other = try_other_disk(where.place.drive, where.leaf_upper);
    if (other <= 0) return other < 0 ? other : ERR_FILE_NOT_FOUND;
    where.place = paths_.place(where.place.drive, {});
    error = ERR_FILE_NOT_FOUND;
    if (paths_.find_leaf(where, entry, &error)) return 0;
    return read_failed(error) ? error : ERR_FILE_NOT_FOUND;
}

int DriveEntries::open(const char* path, int mode) {
    if (mode != OPEN_READ && mode != OPEN_WRITE && mode != OPEN_READ_WRITE)
        return ERR_INVALID_FUNCTION;
    Resolved where;
    Entry entry;
    int result = leaf_of(path, ERR_FILE_NOT_FOUND, &where);
    if (result == 0 && device(where)) return handles_.add(make_device_file(where.leaf_upper));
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

int DriveEntries::create(const char* path) {
    Resolved where;
    int result = leaf_of(path, ERR_PATH_NOT_FOUND, &where);
    if (result < 0) return result;
    if (device(where)) return handles_.add(make_device_file(where.leaf_upper));
    Entry entry;
    bool exists = paths_.find_leaf(where, &entry);
    if (exists && entry.directory) return ERR_ACCESS_DENIED;
    if (!exists) entry = new_entry(where.leaf_upper, false);
    bool current = !exists && listings_.current_for_change(where.place);
    std::unique_ptr<DiskFile> file;
    result = where.place.disk->create_file(join(where.place.directory, entry.host_name), &file);
    if (result < 0) return dos_error(result);
    int handle = handles_.add(std::move(file));
    if (handle >= 0 && !exists) listings_.insert(where.place, entry, current);
    return handle;
}

int DriveEntries::remove(const char* path) {
    Resolved where;
    Entry entry;
    int result = leaf_of(path, ERR_FILE_NOT_FOUND, &where);
    if (result < 0) return result;
    if (device(where)) return ERR_ACCESS_DENIED;  // a device is never removed
    if (!paths_.find_leaf(where, &entry)) return ERR_FILE_NOT_FOUND;
    if (entry.directory) return ERR_ACCESS_DENIED;
    bool current = listings_.current(where.place);
    result = where.place.disk->remove_file(join(where.place.directory, entry.host_name));
    if (result == DISK_GONE) listings_.read(where.place, nullptr);
    if (result < 0) return dos_error(result);
    listings_.erase(where.place, where.leaf_upper, current);
    return 0;
}

int DriveEntries::rename(const char* from, const char* to) {
    Resolved source, target;
    Entry moving, existing;
    int result = leaf_of(from, ERR_FILE_NOT_FOUND, &source);
    if (result < 0) return result;
    if (!paths_.find_leaf(source, &moving)) return ERR_FILE_NOT_FOUND;
    result = leaf_of(to, ERR_ACCESS_DENIED, &target);
    if (result < 0) return result;
    if (device(target)) return ERR_ACCESS_DENIED;  // no entry takes a device's name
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

int DriveEntries::move_entry(const Resolved& source, const Resolved& target, const Entry& moving,
                             const std::string& to_name) {
    // Within one directory (the copy's temporary file taking its name) the
    // listing is checked and updated once.
    bool same_place = source.place.directory == target.place.directory;
    bool source_current = listings_.current(source.place);
    bool target_current = same_place ? source_current : listings_.current(target.place);
    Disk& disk = *source.place.disk;
    int result = disk.rename(join(source.place.directory, moving.host_name),
                             join(target.place.directory, to_name));
    if (result == DISK_GONE) listings_.drop();
    if (result < 0) return dos_error(result);
    if (moving.directory) {
        listings_.drop();  // every listing below it has a new path
        return 0;
    }
    Entry placed = new_entry(target.leaf_upper, false);
    std::memcpy(placed.host_name, to_name.c_str(), to_name.size() + 1);
    if (same_place) {
        listings_.rename_within(source.place, source.leaf_upper, placed, source_current);
        return 0;
    }
    listings_.erase(source.place, source.leaf_upper, source_current);
    listings_.insert(target.place, placed, target_current && source_current);
    return 0;
}

int DriveEntries::make_dir(const char* path) {
    Resolved where;
    int result = leaf_of(path, ERR_PATH_NOT_FOUND, &where);
    if (result < 0) return result;
    if (device(where)) return ERR_ACCESS_DENIED;  // no directory takes a device's name
    Entry entry;
    if (paths_.find_leaf(where, &entry)) return ERR_ACCESS_DENIED;
    bool current = listings_.current(where.place);
    result = where.place.disk->make_dir(join(where.place.directory, where.leaf_upper));
    if (result < 0) return dos_error(result);
    listings_.insert(where.place, new_entry(where.leaf_upper, true), current);
    return 0;
}

int DriveEntries::identity(const char* path, FileIdentity* out) {
    Resolved where;
    int result = leaf_of(path, ERR_FILE_NOT_FOUND, &where);
    if (result < 0) return result;
    if (device(where)) {
        *out = FileIdentity{};
        out->place = where.leaf_upper;
        out->place = out->place.substr(0, out->place.find('.'));
        return 0;
    }
    Entry entry;
    if (!paths_.find_leaf(where, &entry)) return ERR_FILE_NOT_FOUND;
    return dos_error(where.place.disk->identity(join(where.place.directory, entry.host_name), out));
}

int DriveEntries::remove_dir(const char* path) {
    Resolved where;
    int result = leaf_of(path, ERR_PATH_NOT_FOUND, &where);
    if (result < 0) return result;
    Entry entry;
    if (!paths_.find_leaf(where, &entry) || !entry.directory) return ERR_PATH_NOT_FOUND;
    std::vector<std::string> names = where.directories;
    names.emplace_back(entry.host_name);
    if (names == drives_.drive(where.place.drive).current) return ERR_ACCESS_DENIED;
    result = where.place.disk->remove_dir(join(where.place.directory, entry.host_name));
    listings_.drop();  // the directory's own listing, and the one it stood in
    if (result < 0) return result == DISK_GONE ? ERR_PATH_NOT_FOUND : dos_error(result);
    return 0;
}

}  // namespace dos
