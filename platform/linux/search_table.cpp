#include "platform/linux/search_table.h"

#include <cstring>
#include <ctime>

#include "platform/core/dos_names.h"
#include "platform/core/dos_paths.h"

namespace dos {

namespace {

constexpr unsigned char SEARCH_MAGIC[4] = {'H', 'D', 's', 'r'};
constexpr size_t SLOT_AT = 4;
constexpr size_t GENERATION_AT = 5;
constexpr size_t INDEX_AT = 9;
static_assert(INDEX_AT + 4 <= FIND_LINK_MARK_AT, "the search state stays clear of the link mark");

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

}  // namespace

void put_state(FindBlock* block, const BlockState& state) {
    std::memcpy(block->reserved, SEARCH_MAGIC, sizeof SEARCH_MAGIC);
    block->reserved[SLOT_AT] = static_cast<unsigned char>(state.slot);
    put_u32(block->reserved + GENERATION_AT, state.generation);
    put_u32(block->reserved + INDEX_AT, state.index);
}

bool get_state(const FindBlock& block, BlockState* state) {
    if (std::memcmp(block.reserved, SEARCH_MAGIC, sizeof SEARCH_MAGIC) != 0) return false;
    state->slot = block.reserved[SLOT_AT];
    state->generation = get_u32(block.reserved + GENERATION_AT);
    state->index = get_u32(block.reserved + INDEX_AT);
    return true;
}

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
    block->size = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
    std::memset(block->name, 0, sizeof block->name);
    std::memcpy(block->name, name, strnlen(name, sizeof block->name - 1));
}

int SearchTable::free_slot() const {
    int slot = 0;
    for (int i = 0; i < MAX_SEARCHES; ++i) {
        if (!searches_[i].listing) return i;
        if (searches_[i].last_used < searches_[slot].last_used) slot = i;
    }
    return slot;
}

int SearchTable::begin(Search search, FindBlock* block) {
    int slot = free_slot();
    searches_[slot] = std::move(search);
    searches_[slot].generation = next_generation_++;
    searches_[slot].last_used = ++clock_;
    const std::string& pattern = searches_[slot].pattern;
    bool fcb = (searches_[slot].attributes & SEARCH_FCB) != 0;
    searches_[slot].every_name = pattern == "*.*" || (pattern == "*" && !fcb);
    put_state(block, {slot, searches_[slot].generation, 0});
    return next(block, ERR_FILE_NOT_FOUND);
}

bool SearchTable::let_go_of_directories() {
    bool held = false;
    for (Search& search : searches_) {
        held = held || search.directory != nullptr;
        search.directory.reset();
    }
    return held;
}

int SearchTable::next(FindBlock* block, int none_error) {
    BlockState state;
    if (!get_state(*block, &state) || state.slot >= MAX_SEARCHES) return ERR_NO_MORE_FILES;
    Search& search = searches_[state.slot];
    if (!search.listing || search.generation != state.generation) return ERR_NO_MORE_FILES;
    uint32_t total = static_cast<uint32_t>(listing_size(*search.listing)) + (search.dots ? 2 : 0);
    for (uint32_t index = state.index; index < total; ++index) {
        int result = found(search, index, block);
        if (result > 0) {
            put_state(block, {state.slot, state.generation, index + 1});
            search.last_used = ++clock_;
            return 0;
        }
        if (result < 0) {  // an entry that cannot be looked at ends the search
            search = Search{};
            put_state(block, {state.slot, 0, index});
            return result;
        }
    }
    // A directory damaged after its last entry ends the search with the
    // read error, not with "no more files".
    int ending = search.listing->ending;
    search = Search{};
    put_state(block, {state.slot, 0, state.index});
    return ending < 0 ? ending : none_error;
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
    NoDotRule rule = (search.attributes & SEARCH_FCB) != 0 ? NoDotRule::NO_EXTENSION
                                                           : NoDotRule::WILDCARD_ANY_EXTENSION;
    if (!search.every_name && !wildcard_match(search.pattern.c_str(), entry.dos_name, rule))
        return 0;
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
