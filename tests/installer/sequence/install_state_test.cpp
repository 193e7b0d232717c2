// The installer's update list: it takes room from the heap as directories
// are chosen, keeps every entry in order, cuts a path to fit, stops at the
// most directories a scan can visit, and keeps its entries when the heap
// has no more room.
#include "installer/sequence/install_state.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "platform/clib/heap_calls.h"
#include "tests/support/gtest/platform_test.h"

namespace {

// The state over a heap of heap_bytes.
class UpdateListTest : public PlatformTest {
  protected:
    explicit UpdateListTest(size_t heap_bytes = INSTALLER_HEAP_NEED)
        : PlatformTest(TestPlatformOptions().with_heap(heap_bytes)) {}
    void SetUp() override {
        PlatformTest::SetUp();
        init_install_state(&state_);
    }
    void TearDown() override { release_install_state(&state_); }
    InstallState state_;
};

TEST_F(UpdateListTest, GrowsPastManyStepsAndKeepsEveryEntryInOrder) {
    EXPECT_EQ(state_.update_list, nullptr);  // nothing taken before a choice
    const int count = 5 * UPDATE_LIST_STEP + 3;
    for (int i = 0; i < count; ++i) {
        bool out_of_memory = true;
        std::string path = "\\DIR" + std::to_string(i);
        ASSERT_EQ(add_update_entry(&state_, path.c_str(), i % 2 ? 'M' : 'E', &out_of_memory), 1);
        EXPECT_FALSE(out_of_memory);
    }
    ASSERT_EQ(state_.update_entries, count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(std::string(state_.update_list[i].path), "\\DIR" + std::to_string(i));
        EXPECT_EQ(state_.update_list[i].unit_letter, i % 2 ? 'M' : 'E');
    }
}

TEST_F(UpdateListTest, APathTooLongIsCutToFit) {
    bool out_of_memory = false;
    std::string longest(DOS_PATH_SIZE + 20, 'X');
    ASSERT_EQ(add_update_entry(&state_, longest.c_str(), 'E', &out_of_memory), 1);
    EXPECT_EQ(std::string(state_.update_list[0].path), longest.substr(0, DOS_PATH_SIZE - 1));
}

TEST_F(UpdateListTest, StopsAtTheCapacityWithoutCallingItOutOfMemory) {
    // The installer's heap holds both buffers and the list at its capacity.
    state_.scan_buffer = static_cast<char*>(heap_allocate(SCAN_BUFFER_SIZE));
    void* copy_area = heap_allocate(COPY_CHUNK);
    ASSERT_NE(state_.scan_buffer, nullptr);
    ASSERT_NE(copy_area, nullptr);
    bool out_of_memory = false;
    for (int i = 0; i < UPDATE_LIST_CAPACITY; ++i)
        ASSERT_EQ(add_update_entry(&state_, "\\D", 'E', &out_of_memory), 1) << i;
    EXPECT_EQ(add_update_entry(&state_, "\\ONE_MORE", 'E', &out_of_memory), 0);
    EXPECT_FALSE(out_of_memory);
    EXPECT_EQ(state_.update_entries, UPDATE_LIST_CAPACITY);
    EXPECT_LE(state_.update_room, UPDATE_LIST_CAPACITY);
    heap_release(copy_area);
}

TEST_F(UpdateListTest, EmptiedListIsFilledAgainFromTheStart) {
    bool out_of_memory = false;
    add_update_entry(&state_, "\\FIRST", 'E', &out_of_memory);
    state_.update_entries = 0;  // a directory of another name was chosen
    ASSERT_EQ(add_update_entry(&state_, "\\OTHER", 'M', &out_of_memory), 1);
    EXPECT_EQ(state_.update_entries, 1);
    EXPECT_EQ(std::string(state_.update_list[0].path), "\\OTHER");
}

// A heap of 8 KiB: room for the list to grow a few steps, not for ever.
class UpdateListOnASmallHeap : public UpdateListTest {
  protected:
    UpdateListOnASmallHeap() : UpdateListTest(8 * 1024) {}
};

TEST_F(UpdateListOnASmallHeap, ListThatCannotGrowSaysOutOfMemoryAndKeepsItsEntries) {
    bool out_of_memory = false;
    int added = 0;
    while (add_update_entry(&state_, "\\SOME\\DIRECTORY", 'M', &out_of_memory) == 1) ++added;
    EXPECT_TRUE(out_of_memory);
    EXPECT_GT(added, UPDATE_LIST_STEP);  // it grew before the heap ran out
    EXPECT_LT(added, UPDATE_LIST_CAPACITY);
    ASSERT_EQ(state_.update_entries, added);
    for (int i = 0; i < added; ++i)
        EXPECT_EQ(std::string(state_.update_list[i].path), "\\SOME\\DIRECTORY") << i;
}

}  // namespace
