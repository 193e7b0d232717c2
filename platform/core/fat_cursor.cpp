// Chains as the reader keeps them between calls: each checked once by a
// full walk, then followed from where the last read or listing stopped.
#include <cstdint>

#include "platform/core/fat_chain.h"

namespace fat {

namespace {

// Walks the chain from first once, checking every cluster as any walk does,
// and notes how far it got and how it ended.
void measure(Volume& volume, ChainCursor& cursor, uint32_t first) {
    cursor.first = first;
    cursor.index = 0;
    cursor.cluster = first;
    cursor.length = 0;
    ChainWalk walk;
    cursor.ending = chain_start(walk, volume, first);
    if (cursor.ending != OK) return;
    for (cursor.length = 1;; ++cursor.length) {
        int step = chain_next(walk);
        if (step <= 0) {
            cursor.ending = step;
            return;
        }
    }
}

// The next cluster of a checked chain, or negative when the FAT does not
// read as it did.
long next_cluster(Volume& volume, uint32_t cluster) {
    long value = fat_value(volume, cluster);
    if (value < 0) return value;
    if (value < 2 || value >= static_cast<long>(volume.geometry.cluster_count) + 2)
        return BAD_CHAIN;
    return value;
}

}  // namespace

ChainCursor& chain_cursor(Volume& volume, uint32_t first) {
    ChainCursor* oldest = &volume.cursors[0];
    for (ChainCursor& cursor : volume.cursors) {
        if (cursor.used != 0 && cursor.first == first) {
            cursor.used = ++volume.cursor_clock;
            if (cursor.ending == IO_ERROR) measure(volume, cursor, first);
            return cursor;
        }
        if (cursor.used < oldest->used) oldest = &cursor;
    }
    measure(volume, *oldest, first);
    oldest->used = ++volume.cursor_clock;
    return *oldest;
}

int cursor_seek(Volume& volume, ChainCursor& cursor, uint32_t index) {
    if (index >= cursor.length) return BAD_CHAIN;
    if (cursor.index > index) {
        cursor.index = 0;
        cursor.cluster = cursor.first;
    }
    while (cursor.index < index) {
        long next = next_cluster(volume, cursor.cluster);
        if (next < 0) return static_cast<int>(next);
        cursor.cluster = static_cast<uint32_t>(next);
        ++cursor.index;
    }
    return OK;
}

uint32_t following_clusters(Volume& volume, const ChainCursor& cursor, uint32_t most) {
    uint32_t count = 0;
    uint32_t cluster = cursor.cluster;
    while (count < most && cursor.index + count + 1 < cursor.length) {
        if (next_cluster(volume, cluster) != static_cast<long>(cluster) + 1) break;
        ++cluster;
        ++count;
    }
    return count;
}

void forget_walks(Volume& volume) {
    for (ChainCursor& cursor : volume.cursors) cursor = ChainCursor{};
    volume.cursor_clock = 0;
    volume.block_length = 0;
}

}  // namespace fat
