#include "platform/linux/listing_cache.h"

#include <time.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace dos {

namespace {

constexpr size_t MAX_CACHED_ENTRIES = 200000;
// Listings kept at most: a walk over a whole drive keeps no listing of
// every directory it visited.
constexpr size_t MAX_CACHED_LISTINGS = 64;

bool same_time(const FileTime& a, const FileTime& b) {
    return a.seconds == b.seconds && a.nanoseconds == b.nanoseconds;
}

bool later(const FileTime& a, const FileTime& b) {
    return a.seconds > b.seconds || (a.seconds == b.seconds && a.nanoseconds > b.nanoseconds);
}

FileTime coarse_now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return {static_cast<int64_t>(now.tv_sec), static_cast<int32_t>(now.tv_nsec)};
}

std::string key_of(const Place& at) {
    std::string key(1, static_cast<char>('A' + at.drive));
    key += at.directory;
    return key;
}

// compare_names of the upper-case forms of two names, without making them.
int compare_upper(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (*a == *b) {
            if (*a == '\0') return 0;
            continue;  // the same byte: the same upper-case letter
        }
        unsigned char x = static_cast<unsigned char>(text::ascii_upper(*a));
        unsigned char y = static_cast<unsigned char>(text::ascii_upper(*b));
        if (x != y) return x < y ? -1 : 1;
    }
}

// compare_upper of two listed names: their first eight bytes are looked at
// together (the bytes after a name's end may be anything, and are never
// taken into account).
int compare_listed(const DirectoryEntry& a, const DirectoryEntry& b) {
    static_assert(sizeof a.name >= 8);
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t x, y;
        std::memcpy(&x, a.name, 8);
        std::memcpy(&y, b.name, 8);
        uint64_t differ = x ^ y;
        // The lowest zero byte of x is told exactly (higher ones need not be).
        uint64_t zero = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
        int first_differ = differ != 0 ? __builtin_ctzll(differ) / 8 : 8;
        int end = zero != 0 ? __builtin_ctzll(zero) / 8 : 8;
        if (end < first_differ) return 0;  // both names end there
        return compare_upper(a.name + first_differ, b.name + first_differ);
    }
    return compare_upper(a.name, b.name);
}

bool entry_less(const DirectoryEntry& a, const char* upper) {
    return compare_upper(a.name, upper) < 0;
}

using Entries = std::vector<DirectoryEntry>;

Entries::iterator position(Entries& entries, const char* upper) {
    return std::lower_bound(entries.begin(), entries.end(), upper, entry_less);
}

// Sorted by name; of names differing only in case, the first in byte order
// of the host names stays (the others go to *dropped, if given).
void sort_entries(Entries* entries, std::vector<std::string>* dropped) {
    std::sort(entries->begin(), entries->end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) {
                  int by_name = compare_listed(a, b);
                  return by_name != 0 ? by_name < 0 : std::strcmp(a.name, b.name) < 0;
              });
    if (dropped != nullptr)
        for (size_t k = 1; k < entries->size(); ++k)
            if (compare_listed((*entries)[k - 1], (*entries)[k]) == 0)
                dropped->emplace_back((*entries)[k].name);
    auto last = std::unique(
        entries->begin(), entries->end(),
        [](const DirectoryEntry& a, const DirectoryEntry& b) { return compare_listed(a, b) == 0; });
    entries->erase(last, entries->end());
    // A small list gives back the room it does not use (a large one's is
    // never touched, and copying it would hold it twice).
    constexpr size_t SMALL_LIST = 256 * 1024 / sizeof(DirectoryEntry);
    if (entries->capacity() < SMALL_LIST && entries->capacity() > entries->size() + 16)
        entries->shrink_to_fit();
}

// Entries read in the disk's order: sorted by name as sort_entries does
// (of equal names the first on the disk stays), with the disk's order kept
// as indices into the sorted entries.
void order_entries(const Entries& items, Listing* listing) {
    std::vector<uint32_t> by_name(items.size());
    for (uint32_t k = 0; k < by_name.size(); ++k) by_name[k] = k;
    std::stable_sort(by_name.begin(), by_name.end(), [&items](uint32_t a, uint32_t b) {
        return compare_listed(items[a], items[b]) < 0;
    });
    std::vector<int64_t> sorted_at(items.size(), -1);
    for (uint32_t k : by_name) {
        bool duplicate =
            !listing->entries.empty() && compare_listed(listing->entries.back(), items[k]) == 0;
        if (duplicate) continue;
        sorted_at[k] = static_cast<int64_t>(listing->entries.size());
        listing->entries.push_back(items[k]);
    }
    for (int64_t at : sorted_at)
        if (at >= 0) listing->disk_order.push_back(static_cast<uint32_t>(at));
}

DirectoryEntry listed_of(const Entry& entry) {
    DirectoryEntry listed;
    std::memcpy(listed.name, entry.host_name, sizeof listed.name);
    listed.directory = entry.directory;
    listed.link = entry.link;
    listed.hidden = entry.hidden;
    listed.system = entry.system;
    return listed;
}

bool names_directory(const Listing& listing) {
    for (const DirectoryEntry& entry : listing.entries)
        if (entry.directory) return true;
    return false;
}

}  // namespace

Entry entry_of(const DirectoryEntry& listed) {
    Entry entry;
    size_t length = std::strlen(listed.name);
    upper_name(listed.name, length, entry.dos_name, sizeof entry.dos_name);
    std::memcpy(entry.host_name, listed.name, length + 1);
    entry.directory = listed.directory;
    entry.link = listed.link;
    entry.hidden = listed.hidden;
    entry.system = listed.system;
    return entry;
}

bool find_entry(const Listing& listing, const char* upper, Entry* out) {
    // A host entry of a device's name is none DOS could hold: the name is
    // the device's.
    if (device_name(upper)) return false;
    auto at = std::lower_bound(listing.entries.begin(), listing.entries.end(), upper, entry_less);
    if (at == listing.entries.end() || compare_upper(at->name, upper) != 0) return false;
    *out = entry_of(*at);
    return true;
}

std::shared_ptr<const Listing> ListingCache::read(const Place& at,
                                                  std::unique_ptr<OpenDirectory>* keep, int* error,
                                                  Keep kept) {
    FileTime before = coarse_now();
    // The listing before the read is not needed any more (a search still
    // walking it keeps its own reference): it goes first, so that the two
    // are not held at once.
    forget(at);
    DirectoryRead found;
    // A walk's listing is kept without its change mark (taken after the
    // read, it could hide a change made during it): it is never settled.
    found.stamp_wanted = kept == Keep::ALWAYS;
    int result = at.disk->read_directory(at.directory, &found, keep);
    if (result < 0) {
        if (error != nullptr) *error = result;
        return nullptr;
    }
    if (test_ != nullptr) ++test_->listing_reads;
    auto listing = std::make_shared<Listing>();
    listing->stamp = found.stamp;
    // A damaged directory is read again at the next miss.
    listing->ending = found.ending;
    listing->settled = found.ending == 0 && found.stamp_known && later(before, found.stamp);
    listing->read_at = before;
    if (found.disk_order) {
        order_entries(found.entries, listing.get());
    } else {
        // The entries as read become the listing's: nothing is copied.
        listing->entries = std::move(found.entries);
        bool noted = at.drive != fixed_drive_;
        std::vector<std::string> dropped;
        sort_entries(&listing->entries, noted ? &dropped : nullptr);
        if (noted && (found.left_out_count > 0 || !dropped.empty())) {
            dropped.insert(dropped.begin(), found.left_out.begin(), found.left_out.end());
            note_left_out(at, dropped,
                          found.left_out_count + dropped.size() - found.left_out.size());
        }
    }
    if (kept == Keep::WITH_SUBDIRECTORIES && !names_directory(*listing)) return listing;
    if (cached_entries_ + listing->entries.size() > MAX_CACHED_ENTRIES ||
        cache_.size() >= MAX_CACHED_LISTINGS)
        drop();
    cache_[key_of(at)] = listing;
    cached_entries_ += listing->entries.size();
    return listing;
}

std::shared_ptr<const Listing> ListingCache::listing(const Place& at, int* error) {
    auto found = cache_.find(key_of(at));
    if (found != cache_.end()) return found->second;
    return read(at, nullptr, error);
}

bool ListingCache::stale(const Place& at, const Listing& listing) {
    // One read in the same clock tick as a change may have missed it: read
    // again once the clock has moved on.
    if (!listing.settled) return later(coarse_now(), listing.read_at);
    FileTime stamp;
    return at.disk->directory_stamp(at.directory, &stamp) != 0 || !same_time(stamp, listing.stamp);
}

bool ListingCache::lookup(const Place& at, const char* upper, Entry* out, int* error) {
    int unused;
    if (error == nullptr) error = &unused;
    *error = ERR_FILE_NOT_FOUND;
    std::shared_ptr<const Listing> current = listing(at, error);
    if (!current) return false;
    if (find_entry(*current, upper, out)) return true;
    // Not among the entries before a directory's damage: it may lie past
    // it, so the damage is what the caller gets, not "not found".
    if (current->ending < 0) *error = current->ending;
    // A miss is checked against the disk: the directory may have changed
    // outside the layer since it was read. Only the fixed drive trusts its
    // change mark for that.
    if (at.drive == fixed_drive_ && !stale(at, *current)) return false;
    current = read(at, nullptr, error);
    if (!current) return false;
    if (find_entry(*current, upper, out)) return true;
    *error = current->ending < 0 ? current->ending : ERR_FILE_NOT_FOUND;
    return false;
}

std::shared_ptr<Listing> ListingCache::writable(const Place& at) {
    auto found = cache_.find(key_of(at));
    if (found == cache_.end()) return nullptr;
    // Kept in the disk's order: read again rather than placed.
    if (!found->second->disk_order.empty()) {
        forget(at);
        return nullptr;
    }
    // A search still walks the old one: it keeps its copy. The new one has
    // room for a few more entries, so that an insert does not copy it again.
    if (found->second.use_count() > 1) {
        const Listing& old = *found->second;
        auto copy = std::make_shared<Listing>();
        copy->stamp = old.stamp;
        copy->settled = old.settled;
        copy->read_at = old.read_at;
        copy->entries.reserve(old.entries.size() + old.entries.size() / 64 + 16);
        copy->entries.assign(old.entries.begin(), old.entries.end());
        found->second = std::move(copy);
    }
    return found->second;
}

bool ListingCache::current(const Place& at) {
    auto found = cache_.find(key_of(at));
    if (found == cache_.end() || !found->second->settled) return false;
    FileTime stamp;
    return at.disk->directory_stamp(at.directory, &stamp) == 0 &&
           same_time(stamp, found->second->stamp);
}

bool ListingCache::current_for_change(const Place& at) {
    auto found = cache_.find(key_of(at));
    if (found != cache_.end() && !found->second->settled)
        return !later(coarse_now(), found->second->read_at);
    return current(at);
}

void ListingCache::forget(const Place& at) {
    auto found = cache_.find(key_of(at));
    if (found == cache_.end()) return;
    cached_entries_ -= found->second->entries.size();
    cache_.erase(found);
}

void ListingCache::restamp(const Place& at, Listing* listing) {
    // An unsettled listing's mark is never compared: it is read again once
    // the clock moves on.
    if (!listing->settled) return;
    FileTime stamp;
    if (at.disk->directory_stamp(at.directory, &stamp) == 0) listing->stamp = stamp;
}

void ListingCache::put_entry(Listing* listing, const Entry& entry) {
    auto where = position(listing->entries, entry.dos_name);
    if (where != listing->entries.end() && compare_upper(where->name, entry.dos_name) == 0) {
        *where = listed_of(entry);
    } else {
        listing->entries.insert(where, listed_of(entry));
        ++cached_entries_;
    }
}

void ListingCache::take_entry(Listing* listing, const char* upper) {
    auto where = position(listing->entries, upper);
    if (where != listing->entries.end() && compare_upper(where->name, upper) == 0) {
        listing->entries.erase(where);
        --cached_entries_;
    }
}

void ListingCache::insert(const Place& at, const Entry& entry, bool current) {
    if (!current) return forget(at);
    std::shared_ptr<Listing> target = writable(at);
    if (!target) return;
    put_entry(target.get(), entry);
    restamp(at, target.get());
}

void ListingCache::erase(const Place& at, const char* upper, bool current) {
    if (!current) return forget(at);
    std::shared_ptr<Listing> target = writable(at);
    if (!target) return;
    take_entry(target.get(), upper);
    restamp(at, target.get());
}

void ListingCache::rename_within(const Place& at, const char* from_upper, const Entry& entry,
                                 bool current) {
    if (!current) return forget(at);
    std::shared_ptr<Listing> target = writable(at);
    if (!target) return;
    take_entry(target.get(), from_upper);
    put_entry(target.get(), entry);
    restamp(at, target.get());
}

void ListingCache::note_left_out(const Place& at, const std::vector<std::string>& names,
                                 size_t count) {
    LeftOut& noted = left_out_[at.disk];
    if (!noted.directories.insert(at.directory).second) return;  // noted at an earlier read
    const std::string& root = at.disk->root();
    std::string below;
    if (at.directory.size() > root.size() + 1) below = at.directory.substr(root.size() + 1) + "/";
    for (const std::string& name : names)
        if (noted.names.size() < noted.told_names + LEFT_OUT_KEPT)
            noted.names.push_back(below + name);
    noted.count += count;
}

size_t ListingCache::left_out(const Disk* disk, std::vector<std::string>* names) {
    names->clear();
    auto found = left_out_.find(disk);
    if (found == left_out_.end()) return 0;
    LeftOut& noted = found->second;
    names->assign(noted.names.begin() + static_cast<long>(noted.told_names), noted.names.end());
    size_t untold = noted.count - noted.told_count;
    noted.told_names = noted.names.size();
    noted.told_count = noted.count;
    return untold;
}

void ListingCache::drop() {
    cache_.clear();
    cached_entries_ = 0;
}

}  // namespace dos
