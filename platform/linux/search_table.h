// The find-first / find-next searches under way, and the layer's part of
// the find block that names one of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/api/dos_api.h"
#include "platform/linux/disk.h"
#include "platform/linux/listing_cache.h"

namespace dos {

struct Search {
    std::shared_ptr<const Listing> listing;
    std::unique_ptr<OpenDirectory> directory;  // the searched one, for the entries' status
    Disk* disk = nullptr;
    std::string host_directory;
    std::string parent_directory;
    std::string pattern;      // upper case
    bool every_name = false;  // the pattern matches every name ("*", "*.*"); set by begin
    unsigned attributes = 0;
    bool dots = false;  // "." and ".." come first
    uint32_t generation = 0;
    uint64_t last_used = 0;
};

// The search state in a find block's first 21 bytes.
struct BlockState {
    int slot;
    uint32_t generation;  // 0: the search is over
    uint32_t index;       // of the next entry to look at
};
void put_state(FindBlock* block, const BlockState& state);
// false when the block holds no search of this layer.
bool get_state(const FindBlock& block, BlockState* state);

// The attribute, time, date, size and name of a found entry.
void put_found(FindBlock* block, const char* name, bool directory, const EntryStatus* status);

class SearchTable {
  public:
    // Takes the search (its generation and use are set here) into the least
    // recently used slot and finds its first match.
    int begin(Search search, FindBlock* block);
    int next(FindBlock* block, int none_error);
    // On a shortage of descriptors: the searches under way let go of the
    // directories they hold open (they look at their entries by path
    // instead). False when none held one.
    bool let_go_of_directories();

  private:
    static constexpr int MAX_SEARCHES = 32;

    // 1: the entry at index matches (its block is filled); 0: it does not;
    // negative: it cannot be looked at (the search's error).
    int found(Search& search, uint32_t index, FindBlock* block);
    static bool dot_status(Search& search, uint32_t index, EntryStatus* status);
    // 1: the status came; 0: the entry is gone or changed; negative: the
    // disk's error.
    static int entry_status(Search& search, const Entry& entry, EntryStatus* status);
    int free_slot() const;

    Search searches_[MAX_SEARCHES];
    uint32_t next_generation_ = 1;
    uint64_t clock_ = 0;
};

}  // namespace dos
