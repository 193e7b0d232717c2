// A small heap over one fixed arena: every block has a header in front of
// it, released blocks are kept on an address-ordered free list (first fit)
// and merged with free neighbours. The heap answers for its bounds and for
// "does this pointer start a block in use" from its own bookkeeping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/api/heap_api.h"

namespace heap {

class ArenaHeap : public HeapApi {
  public:
    // An arena of `bytes` bytes. Requests that do not fit in it are served
    // from a second, separate region of `overflow_bytes` (the way memory of
    // a DOS program can lie beyond its heap); base() and top() describe the
    // arena only, so such blocks lie outside the heap's bounds.
    explicit ArenaHeap(size_t bytes, size_t overflow_bytes = 0);
    ~ArenaHeap() override;
    ArenaHeap(const ArenaHeap&) = delete;
    ArenaHeap& operator=(const ArenaHeap&) = delete;

    void* allocate(size_t size) override;
    void release(void* block) override;  // ignores anything but a block in use
    uintptr_t base() override;
    uintptr_t top() override;
    BlockState state_of(const void* pointer) override;

    // Arena bytes that a block of `size` bytes takes, header included.
    static size_t footprint(size_t size);
    size_t free_bytes() const;  // arena bytes on the free list, headers included
    int blocks_in_use() const;  // blocks of the arena in use
    int free_blocks() const;    // entries of the free list

  private:
    struct Header;
    Header* header_at(uint32_t unit) const;
    uint32_t unit_of(const Header* header) const;
    void forget_released(uintptr_t from, uintptr_t to);
    bool remembered_released(uintptr_t address) const;

    // Addresses of recently released blocks, so that a second release of a
    // block merged into a neighbour is still known as released.
    static constexpr int RELEASED_MEMORY = 256;

    struct Unit;
    std::unique_ptr<Unit[]> arena_;
    uint32_t units_ = 0;
    uint32_t free_head_;
    std::unique_ptr<Unit[]> overflow_;
    size_t overflow_units_ = 0;
    size_t overflow_used_ = 0;
    uintptr_t released_[RELEASED_MEMORY] = {};
    int released_next_ = 0;
};

std::unique_ptr<HeapApi> make_arena_heap(size_t bytes);

}  // namespace heap
