#include "platform/linux/search_table.h"

#include <cstring>
#include <ctime>

#include "platform/core/dos_names.h"
#include "platform/core/dos_paths.h"

namespace dos {

namespace {

// The block's bytes: the drive (with the top bit set: a block of this
// layer, and 0x40 for a search by DOS's FCB rule), the pattern's 11
// places, the attribute mask, the entry index (3 bytes), the directory's
// key and its generation (2 bytes each); the last byte is the link mark.
constexpr unsigned char OURS = 0x80;
constexpr unsigned char FCB_BIT = 0x40;
constexpr unsigned char DRIVE_BITS = 0x1F;
constexpr size_t DRIVE_AT = 0;
constexpr size_t PATTERN_AT = 1;
constexpr size_t ATTRIBUTES_AT = 12;
constexpr size_t INDEX_AT = 13;
constexpr size_t KEY_AT = 16;
constexpr size_t GENERATION_AT = 18;
static_assert(GENERATION_AT + 2 <= FIND_LINK_MARK_AT,
              "the search state stays clear of the link mark");
// The mask's byte keeps the layer's own two search bits in the places DOS
// leaves unused.
constexpr unsigned char NAMES_ONLY_BIT = 0x40;
constexpr unsigned char WALK_BIT = 0x80;

void put_u16(unsigned char* at, uint16_t value) {
    at[0] = static_cast<unsigned char>(value & 0xFF);
    at[1] = static_cast<unsigned char>(value >> 8);
}

uint16_t get_u16(const unsigned char* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

std::string directory_name(const Place& place) {
    std::string name(1, static_cast<char>('A' + place.drive));
    name += place.directory;
    return name;
}

// Packs local time into DOS words: 2024-03-15 13:45:30 gives date 0x586F and time 0x6DAF, the
// seconds being stored halved. The year has seven bits counted from 1980, so times outside 1980 to
// 2107 are set to the first or last stamp that fits.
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

}  // namespace

void put_state(FindBlock* block, const BlockState& state) {
    unsigned char* at = block->reserved;
    at[DRIVE_AT] = static_cast<unsigned char>(OURS | state.drive |
                                              ((state.attributes & SEARCH_FCB) != 0 ? FCB_BIT : 0));
    std::memcpy(at + PATTERN_AT, state.pattern, FCB_PLACES);
    unsigned char mask = static_cast<unsigned char>(state.attributes & 0x3F);
    if ((state.attributes & SEARCH_NAMES_ONLY) != 0) mask |= NAMES_ONLY_BIT;
    if ((state.attributes & SEARCH_WALK) != 0) mask |= WALK_BIT;
    at[ATTRIBUTES_AT] = mask;
    for (int k = 0; k < 3; ++k)
        at[INDEX_AT + static_cast<size_t>(k)] = static_cast<unsigned char>(state.index >> (8 * k));
    put_u16(at + KEY_AT, state.key);
    put_u16(at + GENERATION_AT, state.generation);
}

bool get_state(const FindBlock& block, BlockState* state) {
    const unsigned char* at = block.reserved;
    if ((at[DRIVE_AT] & OURS) == 0 || (at[DRIVE_AT] & DRIVE_BITS) >= DRIVE_COUNT) return false;
    state->drive = at[DRIVE_AT] & DRIVE_BITS;
    std::memcpy(state->pattern, at + PATTERN_AT, FCB_PLACES);
    unsigned char mask = at[ATTRIBUTES_AT];
    state->attributes = mask & 0x3Fu;
    if ((mask & NAMES_ONLY_BIT) != 0) state->attributes |= SEARCH_NAMES_ONLY;
    if ((mask & WALK_BIT) != 0) state->attributes |= SEARCH_WALK;
    if ((at[DRIVE_AT] & FCB_BIT) != 0) state->attributes |= SEARCH_FCB;
    state->index =
        static_cast<uint32_t>(at[INDEX_AT] | (at[INDEX_AT + 1] << 8) | (at[INDEX_AT + 2] << 16));
    state->key = get_u16(at + KEY_AT);
    state->generation = get_u16(at + GENERATION_AT);
    state->slot = -1;  // not kept in the block: the slots are looked through
    return true;
}

// A null status, as in a names-only search, leaves time, date and size at zero.
void put_found(FindBlock* block, const char* name, bool directory, const EntryStatus* status) {
    unsigned char attribute = directory ? ATTR_DIRECTORY : ATTR_ARCHIVE;
    uint16_t time = 0, date = 0;  // the block is packed: its fields are set by value
    uint64_t size = 0;
    if (status != nullptr) {
        if (status->read_only) attribute |= ATTR_READ_ONLY;
        if (status->hidden) attribute |= ATTR_HIDDEN;
        if (status->system) attribute |= ATTR_SYSTEM;
        dos_stamp(static_cast<time_t>(status->write_seconds), &time, &date);
        size = status->size;
    }
    block->attribute = attribute;
    block->time = time;
    block->date = date;
    // A size that needs more than 32 bits is shown as the largest one: 5 GiB becomes 4294967295.
    block->size = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
    // Cleared first, so that nothing of a longer earlier name remains and a name that is cut still
    // ends in a zero.
    std::memset(block->name, 0, sizeof block->name);
    std::memcpy(block->name, name, strnlen(name, sizeof block->name - 1));
}

// The first empty slot, or else the one unused for longest, whose search is then lost.
int SearchTable::free_slot() const {
    int slot = 0;
    for (int i = 0; i < MAX_SEARCHES; ++i) {
        if (!searches_[i].listing) return i;
        if (searches_[i].last_used < searches_[slot].last_used) slot = i;
    }
    return slot;
}

uint16_t SearchTable::key_of(const Place& place, bool root, const std::string& parent,
                             uint16_t* generation) {
    std::string name = directory_name(place);
    auto known = keys_.find(name);
    uint16_t key;
    if (known != keys_.end()) {
        key = known->second;
    } else if (directories_.size() < MAX_DIRECTORIES) {
        key = static_cast<uint16_t>(directories_.size());
        directories_.emplace_back();
        keys_.emplace(std::move(name), key);
    } else {
        // The table is full: the key given out longest ago names this one
        // now, under a new generation (a search of the one before that
        // still has its slot goes on; one that lost it too cannot).
        key = static_cast<uint16_t>(next_reused_);
        next_reused_ = (next_reused_ + 1) % MAX_DIRECTORIES;
        keys_.erase(directory_name(directories_[key].place));
        ++directories_[key].generation;
        keys_.emplace(std::move(name), key);
    }
    SearchedDirectory& entry = directories_[key];
    entry.place = place;
    entry.root = root;
    if (!parent.empty()) entry.parent_directory = parent;
    *generation = entry.generation;
    return key;
}

const SearchedDirectory* SearchTable::directory(uint16_t key, uint16_t generation) const {
    if (key >= directories_.size() || directories_[key].generation != generation) return nullptr;
    return &directories_[key];
}

int SearchTable::begin(Search search, FindBlock* block) {
    int slot = free_slot();
    searches_[slot] = std::move(search);
    Search& kept = searches_[slot];
    kept.last_used = ++clock_;
    kept.every_name = fcb_every_name(kept.pattern);
    BlockState state;
    state.drive = kept.drive;
    std::memcpy(state.pattern, kept.pattern, FCB_PLACES);
    state.attributes = kept.attributes;
    state.key = kept.key;
    state.generation = kept.generation;
    state.slot = slot;
    return go_on(slot, state, block, ERR_FILE_NOT_FOUND);
}

bool SearchTable::holds(const Search& search, const BlockState& state) const {
    return search.listing && search.key == state.key && search.generation == state.generation &&
           search.attributes == state.attributes &&
           std::memcmp(search.pattern, state.pattern, FCB_PLACES) == 0;
}

int SearchTable::next(FindBlock* block, int none_error) {
    BlockState state;
    if (!get_state(*block, &state) || state.index == SEARCH_OVER) return ERR_NO_MORE_FILES;
    // The slot that keeps a search of the same directory, pattern and mask
    // (the block's search, or a copy's).
    int slot = -1;
    for (int i = 0; i < MAX_SEARCHES && slot < 0; ++i)
        if (holds(searches_[i], state)) slot = i;
    if (slot < 0) return SEARCH_LOST;
    return go_on(slot, state, block, none_error);
}

int SearchTable::resume(Search search, FindBlock* block, int none_error) {
    BlockState state;
    if (!get_state(*block, &state)) return ERR_NO_MORE_FILES;
    int slot = free_slot();
    searches_[slot] = std::move(search);
    searches_[slot].every_name = fcb_every_name(searches_[slot].pattern);
    return go_on(slot, state, block, none_error);
}

int SearchTable::go_on(int slot, BlockState state, FindBlock* block, int none_error) {
    Search& search = searches_[slot];
    search.last_used = ++clock_;
    state.slot = slot;
    uint32_t total = static_cast<uint32_t>(listing_size(*search.listing)) + (search.dots ? 2 : 0);
    for (uint32_t index = state.index; index < total && index < SEARCH_OVER; ++index) {
        int result = found(search, index, block);
        if (result > 0) {
            state.index = index + 1;
            put_state(block, state);
            return 0;
        }
        if (result < 0) {  // an entry that cannot be looked at ends the search
            search = Search{};
            state.index = SEARCH_OVER;
            put_state(block, state);
            return result;
        }
    }
    // Ended: the slot is free for the next search (a copy of the block
    // would build it again). A directory damaged after its last entry ends
    // the search with the read error, not with "no more files".
    int ending = search.listing->ending;
    search = Search{};
    state.index = SEARCH_OVER;
    put_state(block, state);
    return ending < 0 ? ending : none_error;
}

void SearchTable::close(FindBlock* block) {
    BlockState state;
    if (!get_state(*block, &state) || state.index == SEARCH_OVER) return;
    for (Search& search : searches_)
        if (holds(search, state)) search = Search{};
    state.index = SEARCH_OVER;
    put_state(block, state);
}

bool SearchTable::let_go_of_directories() {
    bool held = false;
    for (Search& search : searches_) {
        held = held || search.directory != nullptr;
        search.directory.reset();
    }
    return held;
}

int SearchTable::found(Search& search, uint32_t index, FindBlock* block) {
    bool names_only = (search.attributes & SEARCH_NAMES_ONLY) != 0;
    EntryStatus status;
    uint32_t dots = search.dots ? 2 : 0;
    if (index < dots) {
        const char* name = index == 0 ? "." : "..";
        if (!names_only && !dot_status(search, index, &status)) return 0;
        put_found(block, name, true, names_only ? nullptr : &status);
        block->reserved[FIND_LINK_MARK_AT] = 0;
        return 1;
    }
    const Entry entry = entry_of(search_entry(*search.listing, index - dots));
    if (!search.every_name && !fcb_match(search.pattern, entry.dos_name)) return 0;
    // A host entry of a device's name is none DOS could hold: the name is
    // the device's.
    if (device_name(entry.dos_name)) return 0;
    // A link to a directory is a directory for every search; a names-only
    // search marks it (see FIND_LINK_MARK), so that a walk that does not
    // follow links never walks into a link loop.
    bool directory = entry.directory;
    if (directory && (search.attributes & ATTR_DIRECTORY) == 0) return 0;
    if (entry.hidden && (search.attributes & ATTR_HIDDEN) == 0) return 0;
    if (entry.system && (search.attributes & ATTR_SYSTEM) == 0) return 0;
    if (!names_only) {
        int looked = entry_status(search, entry, &status);
        if (looked <= 0) return looked;
    }
    put_found(block, entry.dos_name, directory, names_only ? nullptr : &status);
    block->reserved[FIND_LINK_MARK_AT] = names_only && directory && entry.link ? FIND_LINK_MARK : 0;
    return 1;
}

bool SearchTable::dot_status(Search& search, uint32_t index, EntryStatus* status) {
    int result = index == 0 && search.directory
                     ? search.directory->status(status)
                     : search.disk->status(
                           index == 0 ? search.host_directory : search.parent_directory, status);
    return result == 0 && status->directory;
}

int SearchTable::entry_status(Search& search, const Entry& entry, EntryStatus* status) {
    // Relative to the directory the search holds open: no path walk.
    int result = search.directory
                     ? search.directory->entry_status(entry.host_name, status)
                     : search.disk->status(join(search.host_directory, entry.host_name), status);
    // An entry gone or changed since the listing was read is passed over;
    // one that cannot be looked at is the directory's read error.
    if (result == DISK_GONE || result == ERR_FILE_NOT_FOUND || result == ERR_PATH_NOT_FOUND)
        return 0;
    if (result < 0) return result;
    return status->directory == entry.directory ? 1 : 0;
}

}  // namespace dos
