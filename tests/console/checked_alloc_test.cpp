#include "console/checked_alloc.h"

#include <cstring>
#include <string>

#include "tests/console/console_fixture.h"

namespace {

class CheckedAlloc : public ConsoleFixture {};

TEST_F(CheckedAlloc, StampsANewBlockWithItsKey) {
    auto* block = static_cast<unsigned char*>(checked_alloc(80, "%standby"));
    ASSERT_NE(block, nullptr);
    const unsigned char expected[21] = {0,   0,   0,   0,   ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                        ' ', '%', 's', 't', 'a', 'n', 'd', 'b', 'y', 0};
    EXPECT_EQ(std::memcmp(block, expected, sizeof expected), 0);
    EXPECT_EQ(heap_.state_of(block), heap::BlockState::IN_USE);
    EXPECT_TRUE(console_.output().empty());
}

TEST_F(CheckedAlloc, StampKeepsTheFirstTwentyCharactersOfALongKey) {
    auto* block = static_cast<char*>(checked_alloc(256, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(block + 4, 16), "EFGHIJKLMNOPQRST");
    EXPECT_EQ(block[20], '\0');
    EXPECT_EQ(std::memcmp(block, "\0\0\0\0", 4), 0);
}

TEST_F(CheckedAlloc, SmallRequestStillHoldsTheStamp) {
    size_t free_before = heap_.free_bytes();
    auto* block = static_cast<char*>(checked_alloc(1, "XX"));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(block + 4), std::string(14, ' ') + "XX");
    // The stamp stayed inside the block: the heap's own records are intact.
    EXPECT_EQ(heap_.free_blocks(), 1);
    EXPECT_EQ(heap_.free_bytes(), free_before - heap::ArenaHeap::footprint(BLOCK_STAMP_SIZE));
    auto* next = static_cast<char*>(checked_alloc(80, "YY"));
    ASSERT_NE(next, nullptr);
    EXPECT_GE(next, block + BLOCK_STAMP_SIZE);
    EXPECT_EQ(heap_.blocks_in_use(), 2);
}

TEST_F(CheckedAlloc, ReleaseGivesTheBlockBackWithoutAMessage) {
    void* block = checked_alloc(256, "XX");
    ASSERT_NE(block, nullptr);
    int before = heap_.blocks_in_use();
    checked_free(block, "XX");
    EXPECT_EQ(heap_.blocks_in_use(), before - 1);
    EXPECT_EQ(heap_.state_of(block), heap::BlockState::RELEASED);
    EXPECT_TRUE(console_.output().empty());
    EXPECT_EQ(console_.keys_read(), 0);
}

TEST_F(CheckedAlloc, NullReleaseIsReportedAndWaitsForAKey) {
    console_.push_keys("q");
    checked_free(nullptr, "XX");
    EXPECT_EQ(console_.output(), "FREE: Null pointer : XX (KEY)\n");
    EXPECT_EQ(console_.keys_read(), 1);
}

TEST_F(CheckedAlloc, SecondReleaseIsADuplicate) {
    void* block = checked_alloc(80, "%standby");
    checked_free(block, "$standby");
    EXPECT_TRUE(console_.output().empty());
    checked_free(block, "$standby");
    EXPECT_EQ(console_.output(), "FREE: Duplicate : $standby (KEY)\n");
}

TEST_F(CheckedAlloc, DuplicateIsFoundAfterTheBlockMergedWithItsNeighbour) {
    void* first = checked_alloc(256, "XX");
    void* second = checked_alloc(256, "XX");
    void* third = checked_alloc(256, "XX");  // keeps the rest of the arena apart
    checked_free(second, "XX");
    checked_free(first, "XX");  // second is now inside first's free block
    ASSERT_TRUE(console_.output().empty());
    checked_free(second, "XX");
    checked_free(first, "XX");
    EXPECT_EQ(console_.output(), "FREE: Duplicate : XX (KEY)\nFREE: Duplicate : XX (KEY)\n");
    checked_free(third, "XX");
}

TEST_F(CheckedAlloc, PointerIntoABlockIsNotAValidUsedBlock) {
    auto* block = static_cast<char*>(checked_alloc(256, "XX"));
    int before = heap_.blocks_in_use();
    checked_free(block + 32, "XX");
    EXPECT_EQ(console_.output(), "FREE: Not a valid used block : XX (KEY)\n");
    EXPECT_EQ(heap_.blocks_in_use(), before);
    EXPECT_EQ(heap_.state_of(block), heap::BlockState::IN_USE);
}

TEST_F(CheckedAlloc, PointerTheHeapNeverGaveOutIsNotAValidUsedBlock) {
    char elsewhere[64] = {};
    checked_free(elsewhere, "XX");
    EXPECT_EQ(console_.output(), "FREE: Not a valid used block : XX (KEY)\n");
}

TEST_F(CheckedAlloc, BlockInUseThatStartsWithTheMarkIsRefusedAndStays) {
    auto* block = static_cast<unsigned char*>(checked_alloc(80, "XX"));
    std::memset(block, 0xF0, 4);
    checked_free(block, "XX");
    EXPECT_EQ(console_.output(), "FREE: Duplicate : XX (KEY)\n");
    EXPECT_EQ(heap_.state_of(block), heap::BlockState::IN_USE);
    // Half the mark is not the mark.
    console_.clear_output();
    block[2] = 0;
    checked_free(block, "XX");
    EXPECT_TRUE(console_.output().empty());
    EXPECT_EQ(heap_.state_of(block), heap::BlockState::RELEASED);
}

TEST_F(CheckedAlloc, OutOfMemoryIsReportedAndGivesNull) {
    heap::ArenaHeap small(heap::ArenaHeap::footprint(80));
    platform_.heap = &small;
    console_.push_keys(" ");
    EXPECT_NE(checked_alloc(80, "%standby"), nullptr);
    EXPECT_EQ(checked_alloc(256, "XX"), nullptr);
    EXPECT_EQ(console_.output(), "MALLOC: Out of Memory : XX (KEY)\n");
    EXPECT_EQ(console_.keys_read(), 1);
}

TEST_F(CheckedAlloc, BlockBeyondTheHeapsBoundsIsAbandoned) {
    heap::ArenaHeap bounded(heap::ArenaHeap::footprint(256), 1024);
    platform_.heap = &bounded;
    void* inside = checked_alloc(256, "XX");
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(outside_heap(inside), 0);
    // The arena is full: the next block comes from memory beyond its top.
    EXPECT_EQ(checked_alloc(256, "XX"), nullptr);
    EXPECT_EQ(console_.output(), "MALLOC: Returned address out of range : XX (KEY)\n");
}

TEST_F(CheckedAlloc, OutsideHeapComparesWithBaseAndTop) {
    auto* base = reinterpret_cast<const char*>(heap_.base());
    auto* top = reinterpret_cast<const char*>(heap_.top());
    EXPECT_EQ(outside_heap(base), 0);
    EXPECT_EQ(outside_heap(top), 0);
    EXPECT_EQ(outside_heap(base - 1), 1);
    EXPECT_EQ(outside_heap(top + 1), 1);
}

TEST_F(CheckedAlloc, ReportGivesBackTheKeyPressed) {
    console_.push_keys("y");
    EXPECT_EQ(report_heap_error("FREE: Duplicate", "XX"), 'y');
    EXPECT_EQ(console_.output(), "FREE: Duplicate : XX (KEY)\n");
}

}  // namespace
