// The find-first / find-next searches under way, and the layer's part of
// the find block that names one of them. As in DOS, a search's whole state
// lives in its find block: the pattern in its 11 places, the attribute
// mask, the index of the next entry and a key into the layer's table of
// the directories searched. The table's slots only keep a search's listing
// and open directory at hand: a search whose slot was taken by later ones
// is built again from the directory's listing and goes on at its index, so
// any number of searches can be under way at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/api/dos_api.h"
#include "platform/core/dos_names.h"
#include "platform/linux/disk.h"
#include "platform/linux/listing_cache.h"

namespace dos {

// A directory that searches were started in.
struct SearchedDirectory {
    Place place;
    std::string parent_directory;  // the disk's path of its parent ("" at the root)
    bool root = false;
    uint16_t generation = 0;  // told apart from the directory the key named before
};

// The search state in a find block's first 21 bytes.
struct BlockState {
    int drive = 0;
    char pattern[FCB_PLACES] = {};
    unsigned attributes = 0;  // the DOS mask with SEARCH_NAMES_ONLY and SEARCH_WALK
    uint32_t index = 0;       // of the next entry to look at; SEARCH_OVER when ended
    uint16_t key = 0;         // into the table of directories
    uint16_t generation = 0;  // the key's when the search began
    int slot = -1;            // where the search is kept (not in the block)
};
constexpr uint32_t SEARCH_OVER = 0xFFFFFF;
void put_state(FindBlock* block, const BlockState& state);
// false when the block holds no search of this layer.
bool get_state(const FindBlock& block, BlockState* state);

// A search kept in a slot: what its directory's entries are and how to
// ask for their status.
struct Search {
    std::shared_ptr<const Listing> listing;
    std::unique_ptr<OpenDirectory> directory;  // the searched one, for the entries' status
    int drive = 0;
    Disk* disk = nullptr;
    std::string host_directory;
    std::string parent_directory;
    char pattern[FCB_PLACES] = {};
    bool every_name = false;  // the pattern matches every name
    unsigned attributes = 0;
    bool dots = false;  // "." and ".." come first
    uint16_t key = 0;
    uint16_t generation = 0;
    uint64_t last_used = 0;
};

// The attribute, time, date, size and name of a found entry.
void put_found(FindBlock* block, const char* name, bool directory, const EntryStatus* status);

class SearchTable {
  public:
    // The key of a directory searches start in (its parent's path is kept
    // when given); the directory's entry is made or brought up to date.
    uint16_t key_of(const Place& place, bool root, const std::string& parent, uint16_t* generation);
    // The directory a key names, while it names the one of that generation.
    const SearchedDirectory* directory(uint16_t key, uint16_t generation) const;

    // Takes the search (its pattern, attributes, key and listing set) into
    // the least recently used slot and finds its first match.
    int begin(Search search, FindBlock* block);
    // The next match of the search the block holds. SEARCH_LOST when its
    // slot holds it no more: the caller builds it again (resume).
    int next(FindBlock* block, int none_error);
    // Goes on with a search built again for a block whose slot was taken.
    int resume(Search search, FindBlock* block, int none_error);
    // Lets go of the block's search; the block then finds nothing more.
    void close(FindBlock* block);
    // On a shortage of descriptors: the searches under way let go of the
    // directories they hold open (they look at their entries by path
    // instead). False when none held one.
    bool let_go_of_directories();

    static constexpr int SEARCH_LOST = -2000;

  private:
    static constexpr int MAX_SEARCHES = 32;
    static constexpr size_t MAX_DIRECTORIES = 65535;

    bool holds(const Search& search, const BlockState& state) const;
    int go_on(int slot, BlockState state, FindBlock* block, int none_error);
    // 1: the entry at index matches (its block is filled); 0: it does not;
    // negative: it cannot be looked at (the search's error).
    int found(Search& search, uint32_t index, FindBlock* block);
    static bool dot_status(Search& search, uint32_t index, EntryStatus* status);
    // 1: the status came; 0: the entry is gone or changed; negative: the
    // disk's error.
    static int entry_status(Search& search, const Entry& entry, EntryStatus* status);
    int free_slot() const;

    Search searches_[MAX_SEARCHES];
    uint64_t clock_ = 0;
    std::vector<SearchedDirectory> directories_;
    std::unordered_map<std::string, uint16_t> keys_;  // by drive letter and disk path
    size_t next_reused_ = 0;                          // the table full: the oldest key goes
};

}  // namespace dos
