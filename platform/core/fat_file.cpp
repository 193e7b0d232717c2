// Reading a file of a FAT12/FAT16 disk along its cluster chain.
#include <cstdint>

#include "platform/core/fat_chain.h"

namespace fat {

namespace {

// The part of cluster `walk` (the index-th of the file) that falls inside
// [from, to) of the file, read into buffer (which starts at file offset from).
int copy_part(Volume& volume, const ChainWalk& walk, uint64_t from, uint64_t to, uint8_t* buffer) {
    const Geometry& g = volume.geometry;
    uint64_t start = uint64_t{walk.index} * g.cluster_bytes;
    uint64_t end = start + g.cluster_bytes;
    uint64_t low = start > from ? start : from;
    uint64_t high = end < to ? end : to;
    if (low >= high) return OK;
    uint64_t offset = cluster_offset(g, walk.cluster) + (low - start);
    return read_exact(volume, offset, buffer + (low - from),
                      static_cast<unsigned long>(high - low));
}

// The old way, for a damaged chain: the whole chain walked, each cluster's
// part copied as it is met, so that the error is the one the walk meets.
long read_by_walk(Volume& volume, const Entry& file, uint64_t needed, uint64_t from, uint64_t to,
                  uint8_t* buffer) {
    ChainWalk walk;
    int result = chain_start(walk, volume, file.first_cluster);
    if (result != OK) return result;
    for (;;) {
        if (walk.index < needed) {
            result = copy_part(volume, walk, from, to, buffer);
            if (result != OK) return result;
        }
        int step = chain_next(walk);
        if (step < 0) return step;
        if (step == 0) break;
    }
    if (walk.index + 1 < needed) return BAD_CHAIN;  // shorter than the size
    return static_cast<long>(to - from);
}

// [from, to) of a file along its checked chain, from the cursor on: each
// run of clusters that follow one another on the disk in one read (a run
// whose read fails is read again a cluster at a time, as a source may
// refuse large reads only).
long read_by_cursor(Volume& volume, ChainCursor& cursor, uint64_t from, uint64_t to,
                    uint8_t* buffer) {
    const Geometry& g = volume.geometry;
    const uint64_t size = g.cluster_bytes;
    bool runs = true;
    uint64_t at = from;
    while (at < to) {
        int result = cursor_seek(volume, cursor, static_cast<uint32_t>(at / size));
        if (result != OK) return result;
        uint64_t start = uint64_t{cursor.index} * size;  // the file offset of its cluster
        uint32_t first = cursor.cluster;
        uint64_t wanted = runs ? (to - start + size - 1) / size - 1 : 0;  // clusters after it
        uint32_t more = following_clusters(volume, cursor, static_cast<uint32_t>(wanted));
        uint64_t end = start + uint64_t{more + 1} * size;
        uint64_t high = end < to ? end : to;
        result = read_exact(volume, cluster_offset(g, first) + (at - start), buffer + (at - from),
                            static_cast<unsigned long>(high - at));
        if (result != OK && more > 0) {
            runs = false;
            continue;
        }
        if (result != OK) return result;
        if (more > 0) {
            result = cursor_seek(volume, cursor, cursor.index + more);
            if (result != OK) return result;
        }
        at = high;
    }
    return static_cast<long>(to - from);
}

}  // namespace

long read_file(Volume& volume, const Entry& file, uint32_t offset, void* buffer,
               unsigned long count) {
    if ((file.attributes & (ATTR_DIRECTORY | ATTR_VOLUME_LABEL)) != 0) return NOT_A_FILE;
    const Geometry& g = volume.geometry;
    if (file.size == 0) return 0;
    if (g.cluster_bytes == 0) return BAD_CHAIN;
    uint64_t needed = (uint64_t{file.size} + g.cluster_bytes - 1) / g.cluster_bytes;
    if (needed > g.cluster_count) return BAD_CHAIN;
    uint64_t from = offset < file.size ? offset : file.size;
    uint64_t left = file.size - from;
    uint64_t to = from + (count < left ? count : left);
    auto* bytes = static_cast<uint8_t*>(buffer);
    // A chain that ends and is long enough for the size reads from its
    // cursor; a damaged one is walked whole on every read, so that it fails
    // on every read with the error the walk meets.
    if (file.first_cluster >= 2) {
        ChainCursor& cursor = chain_cursor(volume, file.first_cluster);
        if (cursor.ending == OK && cursor.length >= needed)
            return read_by_cursor(volume, cursor, from, to, bytes);
    }
    return read_by_walk(volume, file, needed, from, to, bytes);
}

}  // namespace fat
