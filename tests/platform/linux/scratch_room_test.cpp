// The real platform's scratch room: areas in stack order within its room,
// none beyond it, and the scratch files a signal's handler removes.
#include "platform/linux/scratch_room.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/support/host_files.h"

namespace {

// An area need not start right where the one before it ends, as alignment can leave a gap, so the
// order is tested with >= and not for an exact address.
TEST(ScratchRoom, AreasComeInStackOrderAndAreWholeAndAligned) {
    scratch::ScratchRoom room;
    auto* first = static_cast<unsigned char*>(room.take(100));
    auto* second = static_cast<unsigned char*>(room.take(128 * 1024));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % alignof(std::max_align_t), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % alignof(std::max_align_t), 0u);
    EXPECT_GE(second, first + 100);  // no overlap
    std::memset(first, 0xAA, 100);
    std::memset(second, 0x55, 128 * 1024);
    EXPECT_EQ(first[99], 0xAA);

    // Given back, the room is taken again from the same place.
    room.give_back(second);
    // The size asked for differs, 64 bytes against 128 KB, yet the address is the same: where an
    // area starts depends on what is still taken below it.
    EXPECT_EQ(room.take(64), second);
}

TEST(ScratchRoom, NoAreaBeyondTheRoom) {
    scratch::ScratchRoom room;
    // A refused request must leave the room as it was, or the request for all of it on the next
    // line would fail.
    EXPECT_EQ(room.take(scratch::ROOM_BYTES + 1), nullptr);
    void* whole = room.take(scratch::ROOM_BYTES);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(room.take(1), nullptr);
    room.give_back(whole);
    EXPECT_NE(room.take(scratch::ROOM_BYTES / 2), nullptr);
}

TEST(ScratchRoom, GivingBackAnEarlierAreaGivesBackTheLaterOnesWithIt) {
    scratch::ScratchRoom room;
    void* first = room.take(1000);
    room.take(1000);
    room.take(1000);
    // The two later areas are not given back by name. If they still counted as taken, the last
    // request could not start at first.
    room.give_back(first);
    EXPECT_EQ(room.take(10), first);
}

TEST(ScratchRoom, RegisteredFilesAreRemovedAndKeptOnesStay) {
    std::string dir = make_temp_dir("scratch_room");
    ASSERT_FALSE(dir.empty());
    std::string index = dir + "/REVIEW.$$$";
    std::string kept = dir + "/KEPT.$$$";
    ASSERT_TRUE(write_file(index, "index"));
    ASSERT_TRUE(write_file(kept, "kept"));
    scratch::ScratchRoom room;
    room.remove_on_signal(index.c_str());
    room.remove_on_signal(kept.c_str());
    room.keep_on_signal(kept.c_str());
    // Called directly, so the removal is tested without raising a signal. It takes no room, so the
    // registered names are reachable outside the object.
    scratch::remove_scratch_files();
    EXPECT_FALSE(host_exists(index));
    EXPECT_TRUE(host_exists(kept));
    room.keep_on_signal(index.c_str());
    remove_host_tree(dir);
}

}  // namespace
