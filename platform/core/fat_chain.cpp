// The FAT of a FAT12/FAT16 disk: entry values, chain walks, free space.
#include "platform/core/fat_chain.h"

#include <cstring>

namespace fat {

int read_exact(Volume& volume, uint64_t offset, void* buffer, unsigned long count) {
    const Source& source = volume.source;
    if (source.size != SIZE_UNKNOWN && (offset > source.size || count > source.size - offset))
        return IO_ERROR;
    long got = source.read(source.context, offset, buffer, count);
    return got == static_cast<long>(count) ? OK : IO_ERROR;
}

namespace {

// One byte of the first FAT: from the whole FAT, or through the one-sector
// cache.
int fat_byte(Volume& volume, uint64_t position, uint8_t& out) {
    if (volume.fat_loaded) {
        out = volume.fat[position];
        return OK;
    }
    const Geometry& g = volume.geometry;
    int64_t sector = static_cast<int64_t>(position / g.bytes_per_sector);
    if (sector != volume.fat_sector_number) {
        volume.fat_sector_number = -1;
        uint64_t offset = g.fat_offset + static_cast<uint64_t>(sector) * g.bytes_per_sector;
        int result = read_exact(volume, offset, volume.fat_sector, g.bytes_per_sector);
        if (result != OK) return result;
        volume.fat_sector_number = sector;
    }
    out = volume.fat_sector[position % g.bytes_per_sector];
    return OK;
}

bool in_range(const Geometry& g, uint32_t cluster) {
    return cluster >= 2 && cluster < g.cluster_count + 2;
}

bool cross_linked(const Volume& volume, uint32_t cluster) {
    return volume.shared_known && bit_set(volume.shared, cluster);
}

}  // namespace

void load_fat(Volume& volume) {
    const Geometry& g = volume.geometry;
    volume.fat_loaded = false;
    uint64_t entries = uint64_t{g.cluster_count} + 2;
    uint64_t bytes = g.fat_bits == 12 ? (entries * 3 + 1) / 2 : entries * 2;
    if (bytes > MAX_FAT_BYTES) return;
    if (read_exact(volume, g.fat_offset, volume.fat, static_cast<unsigned long>(bytes)) != OK)
        return;
    volume.fat_loaded = true;
}

long fat_value(Volume& volume, uint32_t cluster) {
    const Geometry& g = volume.geometry;
    if (!in_range(g, cluster)) return BAD_CHAIN;
    uint64_t position = g.fat_bits == 12 ? uint64_t{cluster} * 3 / 2 : uint64_t{cluster} * 2;
    uint8_t low = 0;
    uint8_t high = 0;
    if (fat_byte(volume, position, low) != OK || fat_byte(volume, position + 1, high) != OK)
        return IO_ERROR;
    uint32_t pair = static_cast<uint32_t>(low | high << 8);
    if (g.fat_bits == 16) return pair;
    return (cluster & 1) != 0 ? pair >> 4 : pair & 0xFFF;
}

int chain_start(ChainWalk& walk, Volume& volume, uint32_t first) {
    walk.volume = &volume;
    walk.cluster = first;
    walk.index = 0;
    const Geometry& g = volume.geometry;
    if (!in_range(g, first) || cross_linked(volume, first)) return BAD_CHAIN;
    std::memset(volume.visited, 0, (g.cluster_count + 2 + 7) / 8);
    set_bit(volume.visited, first);
    return OK;
}

int chain_next(ChainWalk& walk) {
    Volume& volume = *walk.volume;
    long value = fat_value(volume, walk.cluster);
    if (value < 0) return static_cast<int>(value);
    uint32_t end_mark = volume.geometry.fat_bits == 12 ? 0xFF8 : 0xFFF8;
    if (static_cast<uint32_t>(value) >= end_mark) return 0;
    // Free, reserved, bad and numbers past the disk all leave the file system.
    uint32_t next = static_cast<uint32_t>(value);
    if (!in_range(volume.geometry, next) || bit_set(volume.visited, next)) return BAD_CHAIN;
    if (cross_linked(volume, next)) return BAD_CHAIN;
    set_bit(volume.visited, next);
    walk.cluster = next;
    ++walk.index;
    return 1;
}

uint64_t cluster_offset(const Geometry& geometry, uint32_t cluster) {
    return geometry.data_offset + uint64_t{cluster - 2} * geometry.cluster_bytes;
}

long free_clusters(Volume& volume) {
    const Geometry& g = volume.geometry;
    long free = 0;
    for (uint32_t cluster = 2; cluster < g.cluster_count + 2; ++cluster) {
        long value = fat_value(volume, cluster);
        if (value < 0) return value;
        if (value == 0) ++free;
    }
    return free;
}

}  // namespace fat
