// Reading a file of a FAT12/FAT16 disk along its cluster chain.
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
    // The whole chain is walked on every read, so a damaged file fails on
    // every read, not only on the one that reaches the damage. A chain longer
    // than the size is no damage as long as it ends.
    ChainWalk walk;
    int result = chain_start(walk, volume, file.first_cluster);
    if (result != OK) return result;
    for (;;) {
        if (walk.index < needed) {
            result = copy_part(volume, walk, from, to, static_cast<uint8_t*>(buffer));
            if (result != OK) return result;
        }
        int step = chain_next(walk);
        if (step < 0) return step;
        if (step == 0) break;
    }
    if (walk.index + 1 < needed) return BAD_CHAIN;  // shorter than the size
    return static_cast<long>(to - from);
}

}  // namespace fat
