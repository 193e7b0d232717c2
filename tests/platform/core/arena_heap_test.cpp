#include "platform/core/arena_heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>

namespace {

using heap::ArenaHeap;
using heap::BlockState;

uintptr_t address_of(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(ArenaHeap, BlocksLieInsideTheBoundsApartAndAligned) {
    ArenaHeap heap(4096);
    char* a = static_cast<char*>(heap.allocate(80));
    char* b = static_cast<char*>(heap.allocate(256));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_GE(address_of(a), heap.base());
    EXPECT_LE(address_of(b + 255), heap.top());
    EXPECT_TRUE(b >= a + 80 || a >= b + 256);
    EXPECT_EQ(address_of(a) % 16, 0u);
    EXPECT_EQ(address_of(b) % 16, 0u);
    EXPECT_EQ(heap.top() - heap.base() + 1, 4096u);
}

TEST(ArenaHeap, OutOfMemoryGivesNull) {
    ArenaHeap heap(ArenaHeap::footprint(256) * 2);
    EXPECT_NE(heap.allocate(256), nullptr);
    EXPECT_NE(heap.allocate(256), nullptr);
    EXPECT_EQ(heap.allocate(1), nullptr);
}

TEST(ArenaHeap, FirstFitReusesTheFirstHoleThatIsLargeEnough) {
    ArenaHeap heap(8192);
    void* a = heap.allocate(64);
    void* b = heap.allocate(256);
    void* c = heap.allocate(64);
    void* d = heap.allocate(256);
    heap.allocate(64);
    heap.release(a);
    heap.release(d);
    EXPECT_EQ(heap.allocate(200), d);  // a's hole is too small
    EXPECT_EQ(heap.allocate(48), a);
    (void)b;
    (void)c;
}

TEST(ArenaHeap, ReleasedNeighboursMergeIntoOneBlock) {
    ArenaHeap heap(4096);
    size_t all = heap.free_bytes();
    void* a = heap.allocate(1000);
    void* b = heap.allocate(1000);
    void* c = heap.allocate(1000);
    EXPECT_EQ(heap.blocks_in_use(), 3);
    heap.release(a);
    heap.release(c);  // merges with the rest of the arena behind it
    EXPECT_EQ(heap.free_blocks(), 2);
    heap.release(b);  // joins both sides
    EXPECT_EQ(heap.free_blocks(), 1);
    EXPECT_EQ(heap.free_bytes(), all);
    EXPECT_EQ(heap.blocks_in_use(), 0);
    EXPECT_EQ(heap.allocate(all - 16), a);  // the whole arena in one block again
}

TEST(ArenaHeap, StateOfStartMiddleReleasedAndForeignPointers) {
    ArenaHeap heap(4096);
    char* a = static_cast<char*>(heap.allocate(256));
    char* b = static_cast<char*>(heap.allocate(256));
    char* c = static_cast<char*>(heap.allocate(256));
    char outside[16];
    EXPECT_EQ(heap.state_of(a), BlockState::IN_USE);
    EXPECT_EQ(heap.state_of(a + 1), BlockState::NOT_A_BLOCK);
    EXPECT_EQ(heap.state_of(a + 16), BlockState::NOT_A_BLOCK);
    EXPECT_EQ(heap.state_of(a - 16), BlockState::NOT_A_BLOCK);  // its header
    EXPECT_EQ(heap.state_of(outside), BlockState::NOT_A_BLOCK);
    EXPECT_EQ(heap.state_of(nullptr), BlockState::NOT_A_BLOCK);
    heap.release(b);
    EXPECT_EQ(heap.state_of(b), BlockState::RELEASED);
    heap.release(a);  // b now lies inside a's free block
    EXPECT_EQ(heap.state_of(a), BlockState::RELEASED);
    EXPECT_EQ(heap.state_of(b), BlockState::RELEASED);
    EXPECT_EQ(heap.state_of(b + 16), BlockState::NOT_A_BLOCK);
    EXPECT_EQ(heap.state_of(c), BlockState::IN_USE);
    // A new block over the old ones: its start is in use, b is inside it.
    char* big = static_cast<char*>(heap.allocate(400));
    EXPECT_EQ(big, a);
    EXPECT_EQ(heap.state_of(big), BlockState::IN_USE);
    EXPECT_EQ(heap.state_of(b), BlockState::NOT_A_BLOCK);
}

TEST(ArenaHeap, ReleaseIgnoresWhatIsNotABlockInUse) {
    ArenaHeap heap(4096);
    char* a = static_cast<char*>(heap.allocate(256));
    heap.allocate(256);
    size_t free_before = heap.free_bytes();
    heap.release(a + 32);
    heap.release(nullptr);
    EXPECT_EQ(heap.blocks_in_use(), 2);
    heap.release(a);
    heap.release(a);  // a second release changes nothing
    EXPECT_EQ(heap.blocks_in_use(), 1);
    EXPECT_EQ(heap.free_bytes(), free_before + ArenaHeap::footprint(256));
}

TEST(ArenaHeap, OverflowBlocksLieOutsideTheBounds) {
    ArenaHeap heap(ArenaHeap::footprint(64), 1024);
    void* inside = heap.allocate(64);
    void* beyond = heap.allocate(64);
    ASSERT_NE(beyond, nullptr);
    EXPECT_GE(address_of(inside), heap.base());
    EXPECT_LE(address_of(inside), heap.top());
    EXPECT_TRUE(address_of(beyond) < heap.base() || address_of(beyond) > heap.top());
    EXPECT_EQ(heap.state_of(beyond), BlockState::NOT_A_BLOCK);
    EXPECT_EQ(heap.allocate(2048), nullptr);  // more than the overflow holds
}

TEST(ArenaHeap, ReleasedBlockPayloadIsNotTouchedByTheHeap) {
    ArenaHeap heap(4096);
    auto* a = static_cast<unsigned char*>(heap.allocate(64));
    auto* b = static_cast<unsigned char*>(heap.allocate(64));
    heap.allocate(64);
    std::memset(b, 0xF0, 64);
    heap.release(b);
    heap.release(a);  // merged, b's payload now lies in the free block
    for (int i = 0; i < 64; ++i) ASSERT_EQ(b[i], 0xF0) << i;
}

// Random allocations and releases against a record of what is in use: no
// two blocks overlap, contents survive, and everything merges back at the end.
TEST(ArenaHeap, RandomUseKeepsBlocksApartAndMergesBack) {
    ArenaHeap heap(64 * 1024);
    size_t all = heap.free_bytes();
    std::mt19937 random(12345);
    std::map<unsigned char*, std::pair<size_t, unsigned char>> live;
    for (int step = 0; step < 5000; ++step) {
        bool allocate = live.empty() || random() % 3 != 0;
        if (allocate) {
            size_t size = 1 + random() % 700;
            auto* block = static_cast<unsigned char*>(heap.allocate(size));
            if (block == nullptr) continue;
            ASSERT_GE(address_of(block), heap.base());
            ASSERT_LE(address_of(block + size - 1), heap.top());
            auto after = live.lower_bound(block);
            if (after != live.end()) {
                ASSERT_LE(block + size, after->first);
            }
            if (after != live.begin()) {
                auto before = std::prev(after);
                ASSERT_LE(before->first + before->second.first, block);
            }
            unsigned char fill = static_cast<unsigned char>(random());
            std::memset(block, fill, size);
            live[block] = {size, fill};
        } else {
            auto victim = live.begin();
            std::advance(victim, random() % live.size());
            for (size_t i = 0; i < victim->second.first; ++i)
                ASSERT_EQ(victim->first[i], victim->second.second);
            ASSERT_EQ(heap.state_of(victim->first), BlockState::IN_USE);
            heap.release(victim->first);
            ASSERT_EQ(heap.state_of(victim->first), BlockState::RELEASED);
            live.erase(victim);
        }
        ASSERT_EQ(heap.blocks_in_use(), static_cast<int>(live.size()));
    }
    for (auto& [block, record] : live) heap.release(block);
    EXPECT_EQ(heap.free_blocks(), 1);
    EXPECT_EQ(heap.free_bytes(), all);
}

TEST(ArenaHeap, MadeByTheFactoryWithTheAskedSize) {
    auto heap = heap::make_arena_heap(64 * 1024);
    EXPECT_EQ(heap->top() - heap->base() + 1, 64u * 1024);
    void* block = heap->allocate(256);
    EXPECT_EQ(heap->state_of(block), BlockState::IN_USE);
}

}  // namespace
