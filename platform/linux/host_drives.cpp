#include "platform/linux/host_drives.h"

#include <cstring>
#include <utility>
#include <vector>

#include "common/text.h"
#include "platform/core/dos_names.h"
#include "platform/core/dos_paths.h"
#include "platform/linux/host_errors.h"
#include "platform/linux/host_folders.h"

namespace dos {

namespace {

constexpr size_t MAX_PATTERN = 64;

bool pattern_fits(const std::string& pattern) {
    return !pattern.empty() && pattern.size() <= MAX_PATTERN && pattern != "." && pattern != ".." &&
           pattern_valid(pattern.c_str());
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
    : options_(options),
      listings_(options.test),
      paths_(drives_, listings_),
      entries_(drives_, listings_, paths_, handles_) {}

std::unique_ptr<HostDrives> HostDrives::create(
    const std::function<const char*(const char*)>& get_env, const char* host_cwd,
    std::string* problem, const HostDrivesOptions& options) {
    std::unique_ptr<HostDrives> drives(new HostDrives(options));
    bool started = drives->drives_.start(get_env, host_cwd, options.test, problem);
    if (options.warnings != nullptr)
        for (const std::string& line : drives->drives_.warnings())
            options.warnings->push_back(line);
    if (!started) return nullptr;
    drives->listings_.set_fixed_drive(drives->drives_.current_drive());
    return drives;
}

void HostDrives::drop_caches() { listings_.drop(); }

// ---------------------------------------------------------------- diagnostics

template <typename Result>
Result HostDrives::ended(Result result) {
    if (result < 0) {
        failure_ = result;
        int host_error = noted_host_error();
        failure_reason_ = host_error != 0 ? std::strerror(host_error) : "";
    }
    return result;
}

template <typename Call>
int HostDrives::retrying(Call call) {
    int result = call();
    if (result == ERR_TOO_MANY_OPEN_FILES && searches_.let_go_of_directories()) {
        forget_host_error();
        result = call();
    }
    return result;
}

long HostDrives::last_failure(const char** host_reason) {
    *host_reason = failure_reason_.empty() ? nullptr : failure_reason_.c_str();
    return failure_;
}

int HostDrives::drive_disks(int drive, char* text, int size) {
    if (!drive_exists(drive)) return ERR_INVALID_DRIVE;
    const Drive& d = drives_.drive(drive);
    std::string list;
    for (const std::unique_ptr<Disk>& disk : d.disks)
        list += (list.empty() ? "" : ":") + disk->root();
    return put_text(list, text, size);
}

int HostDrives::drive_refusal(int drive, char* text, int size) {
    if (drive_exists(drive)) return ERR_INVALID_DRIVE;
    return put_text(drives_.refusal(drive), text, size);
}

int HostDrives::sub_folders_holding(const char* host_folder, const char* name, char* text,
                                    int size) {
    std::string list;
    int holding = dos::sub_folders_holding(host_folder, name, &list);
    if (put_text(list, text, size) < 0 && size > 0) text[0] = '\0';
    return holding;
}

int HostDrives::left_out_entries(int drive, char* text, int size, char* root, int root_size) {
    if (size > 1) text[0] = text[1] = '\0';
    if (root_size > 0) root[0] = '\0';
    if (!drive_exists(drive) || size < 2) return 0;
    const Disk& disk = drives_.drive(drive).inserted();
    if (put_text(disk.root(), root, root_size) < 0 && root_size > 0) root[0] = '\0';
    std::vector<std::string> names;
    size_t count = listings_.left_out(&disk, &names);
    // The names one after another, each ended by a NUL, as many as fit.
    size_t at = 0;
    for (const std::string& name : names) {
        if (at + name.size() + 2 > static_cast<size_t>(size)) break;
        std::memcpy(text + at, name.c_str(), name.size() + 1);
        at += name.size() + 1;
    }
    text[at] = '\0';
    return static_cast<int>(count);
}

// ---------------------------------------------------------------- files

long HostDrives::read(int handle, void* buffer, unsigned long count) {
    forget_host_error();
    return ended(handles_.read(handle, buffer, count));
}

long HostDrives::write(int handle, const void* buffer, unsigned long count) {
    forget_host_error();
    return ended(handles_.write(handle, buffer, count));
}

long HostDrives::seek(int handle, long offset, int origin) {
    forget_host_error();
    return ended(handles_.seek(handle, offset, origin));
}

int HostDrives::commit(int handle) {
    forget_host_error();
    return ended(handles_.commit(handle));
}

int HostDrives::close(int handle) {
    forget_host_error();
    return ended(handles_.close(handle));
}

int HostDrives::get_file_time(int handle, FileTime* time) {
    forget_host_error();
    return ended(handles_.get_time(handle, time));
}

int HostDrives::set_file_time(int handle, const FileTime& time) {
    forget_host_error();
    return ended(handles_.set_time(handle, time));
}

int HostDrives::open(const char* path, int mode) {
    forget_host_error();
    return ended(retrying([&] { return entries_.open(path, mode); }));
}

int HostDrives::create(const char* path) {
    forget_host_error();
    return ended(retrying([&] { return entries_.create(path); }));
}

int HostDrives::remove(const char* path) {
    forget_host_error();
    return ended(retrying([&] { return entries_.remove(path); }));
}

int HostDrives::same_file(const char* a, const char* b) {
    // A question, not a change: a name not there is no failure to report.
    // The second is looked at first: it is most often a copy's new target.
    FileIdentity first, second;
    int result = entries_.identity(b, &second);
    if (result == 0) result = entries_.identity(a, &first);
    if (result < 0) return result;
    return first == second ? 1 : 0;
}

int HostDrives::rename(const char* from, const char* to) {
    forget_host_error();
    return ended(retrying([&] { return entries_.rename(from, to); }));
}

// ---------------------------------------------------------------- directories

int HostDrives::make_dir(const char* path) {
    forget_host_error();
    return ended(retrying([&] { return entries_.make_dir(path); }));
}

int HostDrives::remove_dir(const char* path) {
    forget_host_error();
    return ended(entries_.remove_dir(path));
}

int HostDrives::set_attributes(const char* path, unsigned attributes) {
    forget_host_error();
    unsigned from = 0;
    int result = get_attributes(path, &from);
    if (result < 0) return ended(result);
    if ((from & ATTR_DIRECTORY) != 0) return ended(ERR_ACCESS_DENIED);
    Resolved where;
    result = paths_.resolve(path, true, &where);
    if (result < 0) return ended(result);
    Entry entry;
    if (where.leaf.empty() || !where.leaf_valid || !paths_.find_leaf(where, &entry))
        return ended(ERR_FILE_NOT_FOUND);
    unsigned kept = ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE;
    return ended(where.place.disk->set_attributes(join(where.place.directory, entry.host_name),
                                                  from & kept, attributes & kept));
}

int HostDrives::current_disk(int drive) const {
    return drives_.mapped(drive) ? drives_.drive(drive).disk : -1;
}

int HostDrives::change_dir(const char* path) {
    forget_host_error();
    Resolved where;
    int result = paths_.resolve(path, false, &where);
    if (result < 0) return ended(result);
    if (!path_fits(where.directories)) return ended(ERR_PATH_NOT_FOUND);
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

int HostDrives::search_of(const char* path, unsigned attributes, Search* search) {
    std::string directory, pattern;
    int result = split_search_path(path, &directory, &pattern);
    if (result < 0) return result;
    Resolved where;
    result = paths_.resolve(directory.c_str(), false, &where);
    if (result < 0) return result;
    if (!pattern_fits(pattern)) return ERR_FILE_NOT_FOUND;
    if ((attributes & ~SEARCH_FCB) == ATTR_VOLUME)
        return ERR_FILE_NOT_FOUND;  // no entry is a volume label
    for (char& c : pattern) c = text::ascii_upper(c);
    // A device is in every directory that exists, and is found by its name.
    if (!has_wildcard(pattern.c_str()) && device_name(pattern.c_str())) return DEVICE_FOUND;
    bool names_only = (attributes & SEARCH_NAMES_ONLY) != 0;
    result = search_listing(where.place, attributes, search);
    if (result < 0) return result;
    std::string parent;
    if (!where.directories.empty() && !names_only) {  // only the status of ".." needs its path
        std::vector<std::string> names = where.directories;
        names.pop_back();
        parent = drives_.host_of(where.place.drive, names);
    }
    bool root = where.directories.empty();
    search->drive = where.place.drive;
    search->key = searches_.key_of(where.place, root, parent, &search->generation);
    search->parent_directory = parent;
    fcb_pattern(pattern.c_str(), search->pattern,
                (attributes & SEARCH_FCB) != 0 ? NoDotRule::NO_EXTENSION
                                               : NoDotRule::WILDCARD_ANY_EXTENSION);
    search->attributes = attributes;
    search->dots = !root && (attributes & ATTR_DIRECTORY) != 0 && fcb_every_name(search->pattern);
    return 0;
}

int HostDrives::search_listing(const Place& place, unsigned attributes, Search* search) {
    int result = ERR_PATH_NOT_FOUND;
    // A listing still known to be true serves a search as it is: a
    // names-only search looks at no entry on the host and holds no
    // directory open; another has the directory opened for its entries'
    // status, not read again.
    bool names_only = (attributes & SEARCH_NAMES_ONLY) != 0;
    if (listings_.trusts_mark(place.drive) && listings_.current(place)) {
        search->listing = listings_.listing(place, &result);
        if (search->listing && !names_only &&
            place.disk->open_directory(place.directory, &search->directory) < 0)
            search->listing = nullptr;  // read again: the read tells what is wrong
    }
    ListingCache::Keep kept = (attributes & SEARCH_WALK) != 0
                                  ? ListingCache::Keep::WITH_SUBDIRECTORIES
                                  : ListingCache::Keep::ALWAYS;
    if (!search->listing)
        search->listing =
            listings_.read(place, names_only ? nullptr : &search->directory, &result, kept);
    // A directory that exists but cannot be read fails the search as
    // access denied: it is not taken for an empty one.
    if (!search->listing) return cannot_be_read(result) ? result : ERR_PATH_NOT_FOUND;
    search->disk = place.disk;
    search->host_directory = place.directory;
    return 0;
}

int HostDrives::rebuilt_search(const FindBlock& block, Search* search) {
    BlockState state;
    if (!get_state(block, &state)) return ERR_NO_MORE_FILES;
    const SearchedDirectory* directory = searches_.directory(state.key, state.generation);
    // The key names another directory now (tens of thousands were searched
    // since): the search cannot go on, which is no "no more files".
    if (directory == nullptr) return ERR_READ_FAULT;
    const Place& place = directory->place;
    int result = ERR_PATH_NOT_FOUND;
    // The listing the search began with, when it is still the one kept.
    search->listing = listings_.listing(place, &result);
    if (search->listing && (state.attributes & SEARCH_NAMES_ONLY) == 0 &&
        place.disk->open_directory(place.directory, &search->directory) < 0)
        search->listing = nullptr;
    if (!search->listing)  // a directory gone has no more files
        return cannot_be_read(result) ? result : ERR_NO_MORE_FILES;
    search->drive = place.drive;
    search->disk = place.disk;
    search->host_directory = place.directory;
    search->parent_directory = directory->parent_directory;
    std::memcpy(search->pattern, state.pattern, FCB_PLACES);
    search->attributes = state.attributes;
    search->key = state.key;
    search->generation = state.generation;
    search->dots = !directory->root && (state.attributes & ATTR_DIRECTORY) != 0 &&
                   fcb_every_name(state.pattern);
    return 0;
}

int HostDrives::split_search_path(const char* path, std::string* directory,
                                  std::string* pattern) const {
    const char* p = path;
    int drive = drives_.parse_drive(&p);
    if (drive < 0) return drive;
    const char* last = nullptr;
    for (const char* q = p; *q != '\0'; ++q)
        if (text::is_separator(*q)) last = q;
    directory->assign(path, static_cast<size_t>((last ? last + 1 : p) - path));
    pattern->assign(last ? last + 1 : p);
    if (directory->empty()) *directory = std::string(1, static_cast<char>('A' + drive)) + ":";
    return 0;
}

// A search that fails (not one that ends, or finds nothing) is kept as the
// last failure, with its host reason.
int HostDrives::find_first(const char* spec, unsigned attributes, FindBlock* block) {
    if (spec == nullptr || block == nullptr) return ERR_PATH_NOT_FOUND;
    forget_host_error();
    std::memset(block, 0, sizeof *block);
    // Only the bits a find block keeps (see put_state).
    attributes &= 0x3Fu | SEARCH_NAMES_ONLY | SEARCH_WALK | SEARCH_FCB;
    int result = retrying([&] {
        Search search;
        int found = search_of(spec, attributes, &search);
        if (found == DEVICE_FOUND) {
            found_device(spec, block);
            return 0;
        }
        return found == 0 ? searches_.begin(std::move(search), block) : found;
    });
    return result == ERR_FILE_NOT_FOUND || result == ERR_NO_MORE_FILES ? result : ended(result);
}

void HostDrives::found_device(const char* spec, FindBlock* block) {
    std::string directory, pattern;
    split_search_path(spec, &directory, &pattern);
    std::string name = pattern.substr(0, pattern.find('.'));
    for (char& c : name) c = text::ascii_upper(c);
    put_found(block, name.c_str(), false, nullptr);
    block->attribute = 0;  // a device is no archive file
    BlockState over;
    over.index = SEARCH_OVER;
    put_state(block, over);
}

int HostDrives::find_next(FindBlock* block) {
    if (block == nullptr) return ERR_NO_MORE_FILES;
    forget_host_error();
    int result = searches_.next(block, ERR_NO_MORE_FILES);
    if (result == SearchTable::SEARCH_LOST) {
        // Its slot went to later searches: built again from the directory.
        Search search;
        result = rebuilt_search(*block, &search);
        if (result < 0)
            searches_.close(block);
        else
            result = searches_.resume(std::move(search), block, ERR_NO_MORE_FILES);
    }
    return result == ERR_NO_MORE_FILES ? result : ended(result);
}

int HostDrives::find_close(FindBlock* block) {
    if (block != nullptr) searches_.close(block);
    return 0;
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

// A directory's entries to stable storage.
int HostDrives::commit_dir(const char* path) {
    forget_host_error();
    Resolved where;
    int result = paths_.resolve(path, false, &where);
    if (result < 0) return ended(result);
    return ended(where.place.disk->sync_directory(where.place.directory));
}

}  // namespace dos
