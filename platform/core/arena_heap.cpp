#include "platform/core/arena_heap.h"

#include <new>

namespace heap {

namespace {

constexpr uint32_t NO_BLOCK = 0xFFFFFFFFu;
constexpr uint32_t HEADER_MAGIC = 0x48454150u;  // "HEAP"
constexpr size_t UNIT_SIZE = 16;

uint32_t units_for(size_t size) {
    size_t units = (size + UNIT_SIZE - 1) / UNIT_SIZE;
    return static_cast<uint32_t>(units == 0 ? 1 : units);
}

}  // namespace

struct alignas(16) ArenaHeap::Unit {
    unsigned char bytes[UNIT_SIZE];
};

// The header in the unit in front of every block's payload.
struct ArenaHeap::Header {
    uint32_t units;      // payload units behind the header
    uint32_t next_free;  // next block on the free list (free blocks only)
    uint32_t magic;
    uint32_t in_use;
};

ArenaHeap::ArenaHeap(size_t bytes, size_t overflow_bytes) {
    static_assert(sizeof(Header) == UNIT_SIZE && sizeof(Unit) == UNIT_SIZE);
    size_t units = bytes / UNIT_SIZE;
    if (units < 2) units = 2;
    if (units > NO_BLOCK - 1) units = NO_BLOCK - 1;
    units_ = static_cast<uint32_t>(units);
    arena_ = std::make_unique<Unit[]>(units_);
    Header* first = new (arena_[0].bytes) Header{units_ - 1, NO_BLOCK, HEADER_MAGIC, 0};
    free_head_ = unit_of(first);
    overflow_units_ = overflow_bytes / UNIT_SIZE;
    if (overflow_units_ > 0) overflow_ = std::make_unique<Unit[]>(overflow_units_);
}

ArenaHeap::~ArenaHeap() = default;

ArenaHeap::Header* ArenaHeap::header_at(uint32_t unit) const {
    return std::launder(reinterpret_cast<Header*>(arena_[unit].bytes));
}

uint32_t ArenaHeap::unit_of(const Header* header) const {
    return static_cast<uint32_t>(reinterpret_cast<const Unit*>(header) - arena_.get());
}

size_t ArenaHeap::footprint(size_t size) { return (1 + units_for(size)) * UNIT_SIZE; }

void* ArenaHeap::allocate(size_t size) {
    uint32_t need = units_for(size);
    uint32_t previous = NO_BLOCK;
    for (uint32_t unit = free_head_; unit != NO_BLOCK; unit = header_at(unit)->next_free) {
        Header* block = header_at(unit);
        if (block->units >= need) {
            uint32_t next = block->next_free;
            if (block->units >= need + 2) {
                // Split: the rest stays on the free list in this block's place.
                uint32_t rest_unit = unit + 1 + need;
                new (arena_[rest_unit].bytes)
                    Header{block->units - need - 1, next, HEADER_MAGIC, 0};
                next = rest_unit;
                block->units = need;
            }
            if (previous == NO_BLOCK)
                free_head_ = next;
            else
                header_at(previous)->next_free = next;
            block->next_free = NO_BLOCK;
            block->in_use = 1;
            uintptr_t start = reinterpret_cast<uintptr_t>(arena_[unit].bytes);
            forget_released(start, start + (1 + block->units) * UNIT_SIZE);
            return arena_[unit + 1].bytes;
        }
        previous = unit;
    }
    if (overflow_used_ + need <= overflow_units_) {
        void* block = overflow_[overflow_used_].bytes;
        overflow_used_ += need;
        return block;
    }
    return nullptr;
}

void ArenaHeap::release(void* block) {
    if (state_of(block) != BlockState::IN_USE) return;
    uint32_t unit = static_cast<uint32_t>(reinterpret_cast<Unit*>(block) - arena_.get()) - 1;
    Header* header = header_at(unit);
    header->in_use = 0;

    uint32_t previous = NO_BLOCK;
    uint32_t next = free_head_;
    while (next != NO_BLOCK && next < unit) {
        previous = next;
        next = header_at(next)->next_free;
    }
    header->next_free = next;
    if (next != NO_BLOCK && unit + 1 + header->units == next) {
        Header* absorbed = header_at(next);
        header->units += 1 + absorbed->units;
        header->next_free = absorbed->next_free;
        absorbed->magic = 0;
    }
    if (previous == NO_BLOCK) {
        free_head_ = unit;
    } else {
        Header* before = header_at(previous);
        before->next_free = unit;
        if (previous + 1 + before->units == unit) {
            before->units += 1 + header->units;
            before->next_free = header->next_free;
            header->magic = 0;
        }
    }
    released_[released_next_] = reinterpret_cast<uintptr_t>(block);
    released_next_ = (released_next_ + 1) % RELEASED_MEMORY;
}

uintptr_t ArenaHeap::base() { return reinterpret_cast<uintptr_t>(arena_.get()); }

uintptr_t ArenaHeap::top() { return base() + units_ * UNIT_SIZE - 1; }

BlockState ArenaHeap::state_of(const void* pointer) {
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    if (pointer == nullptr || address < base() || address > top()) return BlockState::NOT_A_BLOCK;
    for (uint32_t unit = 0; unit < units_;) {
        const Header* header = header_at(unit);
        uintptr_t payload = reinterpret_cast<uintptr_t>(arena_[unit + 1].bytes);
        uintptr_t end = payload + header->units * UNIT_SIZE;
        if (address == payload) return header->in_use ? BlockState::IN_USE : BlockState::RELEASED;
        if (address < end) {
            if (!header->in_use && remembered_released(address)) return BlockState::RELEASED;
            return BlockState::NOT_A_BLOCK;
        }
        unit += 1 + header->units;
    }
    return BlockState::NOT_A_BLOCK;
}

size_t ArenaHeap::free_bytes() const {
    size_t bytes = 0;
    for (uint32_t unit = free_head_; unit != NO_BLOCK; unit = header_at(unit)->next_free)
        bytes += (1 + header_at(unit)->units) * UNIT_SIZE;
    return bytes;
}

int ArenaHeap::blocks_in_use() const {
    int count = 0;
    for (uint32_t unit = 0; unit < units_; unit += 1 + header_at(unit)->units)
        if (header_at(unit)->in_use) ++count;
    return count;
}

int ArenaHeap::free_blocks() const {
    int count = 0;
    for (uint32_t unit = free_head_; unit != NO_BLOCK; unit = header_at(unit)->next_free) ++count;
    return count;
}

void ArenaHeap::forget_released(uintptr_t from, uintptr_t to) {
    for (uintptr_t& address : released_)
        if (address >= from && address < to) address = 0;
}

bool ArenaHeap::remembered_released(uintptr_t address) const {
    for (uintptr_t remembered : released_)
        if (remembered == address) return true;
    return false;
}

std::unique_ptr<HeapApi> make_arena_heap(size_t bytes) {
    return std::make_unique<ArenaHeap>(bytes);
}

}  // namespace heap
