// The installer's update list: it takes room as directories are chosen,
// keeps every entry in order, cuts a path to fit, and stops at the most
// directories a scan can visit.
#include "installer/sequence/install_state.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class UpdateListTest : public ::testing::Test {
  protected:
    void SetUp() override { init_install_state(&state_); }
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
    bool out_of_memory = false;
    for (int i = 0; i < UPDATE_LIST_CAPACITY; ++i)
        ASSERT_EQ(add_update_entry(&state_, "\\D", 'E', &out_of_memory), 1) << i;
    EXPECT_EQ(add_update_entry(&state_, "\\ONE_MORE", 'E', &out_of_memory), 0);
    EXPECT_FALSE(out_of_memory);
    EXPECT_EQ(state_.update_entries, UPDATE_LIST_CAPACITY);
    EXPECT_LE(state_.update_room, UPDATE_LIST_CAPACITY);
}

TEST_F(UpdateListTest, EmptiedListIsFilledAgainFromTheStart) {
    bool out_of_memory = false;
    add_update_entry(&state_, "\\FIRST", 'E', &out_of_memory);
    state_.update_entries = 0;  // a directory of another name was chosen
    ASSERT_EQ(add_update_entry(&state_, "\\OTHER", 'M', &out_of_memory), 1);
    EXPECT_EQ(state_.update_entries, 1);
    EXPECT_EQ(std::string(state_.update_list[0].path), "\\OTHER");
}

}  // namespace
