// Inside the FAT image reader: exact reads of the image and the walk of a
// cluster chain through the FAT.
#pragma once

#include <cstdint>

#include "platform/core/fat_image.h"

namespace fat {

// Exactly count bytes at offset, or IO_ERROR.
int read_exact(Volume& volume, uint64_t offset, void* buffer, unsigned long count);

// The FAT's value for a cluster (2 .. cluster_count + 1), or IO_ERROR.
long fat_value(Volume& volume, uint32_t cluster);

// A walk along one chain. Every cluster met is checked: inside the file
// system, not free, bad or reserved, and not met before in this walk (which
// also bounds the walk by the cluster count).
struct ChainWalk {
    Volume* volume = nullptr;
    uint32_t cluster = 0;  // the cluster the walk stands on
    uint32_t index = 0;    // its place in the chain, from 0
};

// Starts at a chain's first cluster: OK or BAD_CHAIN.
int chain_start(ChainWalk& walk, Volume& volume, uint32_t first);
// Steps to the next cluster: 1 moved, 0 at the end of the chain, or
// BAD_CHAIN / IO_ERROR.
int chain_next(ChainWalk& walk);

// Reads the first FAT whole into volume.fat when it fits and the read
// succeeds (else the FAT is read a sector at a time as it is needed).
void load_fat(Volume& volume);

// The cursor of the chain from first: one of the volume's, its chain walked
// and checked when it was made (one whose check met a read error is checked
// again); made in place of the oldest when none is kept.
ChainCursor& chain_cursor(Volume& volume, uint32_t first);
// Moves a cursor to the index-th cluster of its chain (index below its
// length), from where it stands or, for one further back, from the first:
// OK, or IO_ERROR / BAD_CHAIN when the FAT no longer reads as checked.
int cursor_seek(Volume& volume, ChainCursor& cursor, uint32_t index);
// The clusters after the cursor's that follow it on the disk (cluster + 1,
// + 2, ...) as the chain goes on, at most `most`; the cursor stays.
uint32_t following_clusters(Volume& volume, const ChainCursor& cursor, uint32_t most);
// Drops every cursor and the directory block.
void forget_walks(Volume& volume);

// Bit n of a cluster bitmap.
inline bool bit_set(const uint8_t* bits, uint32_t n) {
    return (bits[n / 8] & (1u << (n % 8))) != 0;
}
inline void set_bit(uint8_t* bits, uint32_t n) {
    bits[n / 8] = static_cast<uint8_t>(bits[n / 8] | 1u << (n % 8));
}

// Fills volume.used and volume.shared from every chain the directories
// name (each directory walked once, to a bounded depth).
void find_shared_clusters(Volume& volume);

// The image offset of a cluster's first byte.
uint64_t cluster_offset(const Geometry& geometry, uint32_t cluster);

}  // namespace fat
