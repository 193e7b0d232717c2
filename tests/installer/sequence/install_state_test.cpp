// The installer's update list: it takes room as directories are chosen,
// keeps every entry in order, cuts a path to fit, and stops at the most
// directories a scan can visit.
#include "installer/sequence/install_state.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/under_sanitizer.h"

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

// The process's data size now, in bytes (from /proc/self/statm).
long data_bytes() {
    long pages[7] = {};
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return -1;
    int got = std::fscanf(statm, "%ld %ld %ld %ld %ld %ld %ld", &pages[0], &pages[1], &pages[2],
                          &pages[3], &pages[4], &pages[5], &pages[6]);
    std::fclose(statm);
    return got == 7 ? pages[5] * sysconf(_SC_PAGESIZE) : -1;
}

// In a child whose data size may grow by little more than 256 KiB: the list
// stops growing with out_of_memory set, every entry before it whole. The
// child's status: 0 as expected, 1 no failure came, 2 an entry was lost.
int fill_list_under_data_limit() {
    long now = data_bytes();
    if (now < 0) return 3;
    struct rlimit limit = {static_cast<rlim_t>(now + 256 * 1024),
                           static_cast<rlim_t>(now + 256 * 1024)};
    if (setrlimit(RLIMIT_DATA, &limit) != 0) return 3;
    InstallState state;
    init_install_state(&state);
    bool out_of_memory = false;
    int added = 0;
    while (add_update_entry(&state, "\\SOME\\DIRECTORY", 'M', &out_of_memory) == 1) ++added;
    if (!out_of_memory) return 1;
    if (state.update_entries != added) return 2;
    for (int i = 0; i < added; ++i)
        if (std::string(state.update_list[i].path) != "\\SOME\\DIRECTORY") return 2;
    return 0;
}

TEST_F(UpdateListTest, ListThatCannotGrowSaysOutOfMemoryAndKeepsItsEntries) {
#ifdef UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers cannot run under a data-size limit";
#endif
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(fill_list_under_data_limit());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
