// The cached listings of directories: the visible entries of each, sorted
// by upper-case DOS name. Kept true by the changes made through the layer
// and, for the others, by the directory's change mark: a name not found is
// looked for again once the directory shows a change. On a drive other
// than the one current at start (a floppy drive: a disk swapped there may
// show no change mark at all), a name not found reads the directory again
// whatever the mark says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/dos_names.h"
#include "platform/linux/disk.h"
#include "platform/linux/host_drives_options.h"

namespace dos {

// A directory of the disk in a drive. Listings are kept per drive: what a
// drive hides depends on the drive.
struct Place {
    int drive = 0;
    Disk* disk = nullptr;
    std::string directory;  // the disk's path of it
};

// A visible entry. A visible name is a DOS name in some letter case, so it
// fits the same 13 bytes.
struct Entry {
    char dos_name[NAME_SIZE];
    char host_name[NAME_SIZE];
    bool directory;
    bool link = false;  // a symbolic link
    bool hidden = false;
    bool system = false;
};

// A listing holds its entries as the disk gave them (host names): an
// entry's DOS name is the upper-case form of its host name.
struct Listing {
    std::vector<DirectoryEntry> entries;  // sorted by DOS name
    std::vector<uint32_t> disk_order;     // if not empty: the entries' indices in the disk's order
    FileTime stamp{};                     // the directory's change mark when read
    bool settled = false;                 // a later change shows as a new change mark
    FileTime read_at{};                   // the coarse clock when it was read
    int ending = 0;  // 0, or the read error after the entries (a damaged directory)
};

// A listed entry with its DOS name.
Entry entry_of(const DirectoryEntry& listed);
// Whether the listing has an entry named upper (an upper-case name); it
// goes to *out.
bool find_entry(const Listing& listing, const char* upper, Entry* out);

// The listing's entries in the order searches return them.
inline size_t listing_size(const Listing& listing) { return listing.entries.size(); }
inline const DirectoryEntry& search_entry(const Listing& listing, size_t k) {
    return listing.disk_order.empty() ? listing.entries[k] : listing.entries[listing.disk_order[k]];
}

class ListingCache {
  public:
    explicit ListingCache(DriveTestHooks* test) : test_(test) {}

    // The drive whose misses may trust the change mark (the one current at
    // start: the disk being installed onto); -1 for none.
    void set_fixed_drive(int drive) { fixed_drive_ = drive; }
    // Whether a listing of the drive is known to be true while its change
    // mark stays (see current).
    bool trusts_mark(int drive) const { return drive == fixed_drive_; }

    // Which listings a read keeps: every one, or (for a walk's search) only
    // one that names a subdirectory.
    enum class Keep { ALWAYS, WITH_SUBDIRECTORIES };
    // Reads the directory from its disk (null when it cannot be read; then
    // *error, if given, gets the disk's error). The listing before the read
    // is forgotten either way.
    std::shared_ptr<const Listing> read(const Place& at, std::unique_ptr<OpenDirectory>* keep,
                                        int* error = nullptr, Keep kept = Keep::ALWAYS);
    std::shared_ptr<const Listing> listing(const Place& at, int* error = nullptr);
    // The entry of the name; false when there is none, with *error (if
    // given) ERR_FILE_NOT_FOUND, or the disk's error when the directory
    // cannot be read.
    bool lookup(const Place& at, const char* upper, Entry* out, int* error = nullptr);
    // Whether the cached listing is known to be true (asked before a change
    // through the layer); after the change it is updated, or else forgotten.
    bool current(const Place& at);
    // current, or a listing read in the clock tick of a change while the
    // clock has not moved on: as true as a miss takes it to be (see stale),
    // so that a new entry made through the layer in that tick is put in it
    // rather than have it read again for the next name (a copy of many
    // files into one directory).
    bool current_for_change(const Place& at);
    void insert(const Place& at, const Entry& entry, bool current);
    void erase(const Place& at, const char* upper, bool current);
    // An entry renamed within its directory: erase and insert in one.
    void rename_within(const Place& at, const char* from_upper, const Entry& entry, bool current);
    void forget(const Place& at);
    void drop();

    // The entries of the disk's directories read so far (on a drive other
    // than the fixed one) that were left out for their names: no DOS name,
    // or a name that differs from another only in letter case. Gives how
    // many were not told before, and up to a few of those in *names (paths
    // below the disk's root); they count as told afterwards.
    size_t left_out(const Disk* disk, std::vector<std::string>* names);

  private:
    std::shared_ptr<Listing> writable(const Place& at);
    void restamp(const Place& at, Listing* listing);
    void put_entry(Listing* listing, const Entry& entry);
    void take_entry(Listing* listing, const char* upper);
    bool stale(const Place& at, const Listing& listing);

    void note_left_out(const Place& at, const std::vector<std::string>& names, size_t count);

    struct LeftOut {
        std::vector<std::string> names;  // the first few
        size_t count = 0;
        size_t told_names = 0;
        size_t told_count = 0;
        std::unordered_set<std::string> directories;  // those noted
    };

    DriveTestHooks* test_;
    std::unordered_map<const Disk*, LeftOut> left_out_;
    int fixed_drive_ = -1;
    std::unordered_map<std::string, std::shared_ptr<Listing>> cache_;
    size_t cached_entries_ = 0;
};

}  // namespace dos
