// The boot sector of a FAT12/FAT16 disk: recognition and the layout it gives.
#include <cstring>

#include "platform/core/fat_chain.h"
#include "platform/core/fat_image.h"

namespace fat {

namespace {

uint32_t word_at(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
uint32_t long_at(const uint8_t* p) { return word_at(p) | word_at(p + 2) << 16; }

bool power_of_two(uint32_t value, uint32_t low, uint32_t high) {
    return value >= low && value <= high && (value & (value - 1)) == 0;
}

// The fixed marks of a FAT12/FAT16 boot sector: the jump, the sizes that
// must be powers of two, the FAT count, the media byte, a root region and a
// FAT size.
bool signature_valid(const uint8_t* s, Geometry& g) {
    bool jump = (s[0] == 0xEB && s[2] == 0x90) || s[0] == 0xE9;
    g.bytes_per_sector = word_at(s + 11);
    g.sectors_per_cluster = s[13];
    g.reserved_sectors = word_at(s + 14);
    g.fat_count = s[16];
    g.root_entries = word_at(s + 17);
    g.media = s[21];
    g.fat_sectors = word_at(s + 22);
    uint32_t total16 = word_at(s + 19);
    g.total_sectors = total16 != 0 ? total16 : long_at(s + 32);
    bool media = g.media == 0xF0 || g.media >= 0xF8;
    // No root region or no 16-bit FAT size: a FAT32 boot sector, not a disk here.
    bool fat16_fields = g.root_entries != 0 && g.fat_sectors != 0;
    return jump && fat16_fields && power_of_two(g.bytes_per_sector, 512, MAX_SECTOR) &&
           power_of_two(g.sectors_per_cluster, 1, 128) && (g.fat_count == 1 || g.fat_count == 2) &&
           media;
}

// The regions in order, each inside the disk and the disk inside the image;
// the cluster count and the FAT type.
int layout(Geometry& g, uint64_t image_size) {
    if (g.reserved_sectors == 0 || g.total_sectors == 0) return BAD_GEOMETRY;
    uint64_t bps = g.bytes_per_sector;
    uint64_t root_sectors = (uint64_t{g.root_entries} * 32 + bps - 1) / bps;
    uint64_t data_sector =
        g.reserved_sectors + uint64_t{g.fat_count} * g.fat_sectors + root_sectors;
    if (data_sector >= g.total_sectors) return BAD_GEOMETRY;
    // An image cut short (a copy of a failing floppy that stopped early) is
    // a disk as long as its FATs and root directory are there: what lies in
    // the part that is there reads, a read past the end is a read error.
    if (image_size != SIZE_UNKNOWN && data_sector * bps > image_size) return BAD_GEOMETRY;
    uint64_t clusters = (g.total_sectors - data_sector) / g.sectors_per_cluster;
    if (clusters == 0) return BAD_GEOMETRY;
    if (clusters >= 65525) return NOT_FAT;  // FAT32 size: not a disk here
    g.fat_bits = clusters < 4085 ? 12 : 16;
    g.cluster_count = static_cast<uint32_t>(clusters);
    // Every cluster's FAT entry must lie inside one FAT.
    uint64_t entries = clusters + 2;
    uint64_t fat_bytes = g.fat_bits == 12 ? (entries * 3 + 1) / 2 : entries * 2;
    if (fat_bytes > uint64_t{g.fat_sectors} * bps) return BAD_GEOMETRY;
    g.cluster_bytes = g.sectors_per_cluster * g.bytes_per_sector;
    g.fat_offset = uint64_t{g.reserved_sectors} * bps;
    g.root_offset = g.fat_offset + uint64_t{g.fat_count} * g.fat_sectors * bps;
    g.data_offset = data_sector * bps;
    return OK;
}

}  // namespace

int parse_boot_sector(const uint8_t* sector, size_t length, uint64_t image_size, Geometry& out) {
    out = Geometry{};
    if (length < 512) return NOT_FAT;
    Geometry g;
    if (!signature_valid(sector, g)) return NOT_FAT;
    int result = layout(g, image_size);
    if (result != OK) return result;
    if (sector[38] == 0x29) {
        g.has_serial = true;
        g.serial = long_at(sector + 39);
    }
    out = g;
    return OK;
}

int open_volume(Volume& volume, const Source& source) {
    volume.source = source;
    volume.geometry = Geometry{};
    volume.fat_sector_number = -1;
    volume.fat_loaded = false;
    volume.shared_known = false;
    forget_walks(volume);
    if (source.read == nullptr) return IO_ERROR;
    if (source.size != SIZE_UNKNOWN && source.size < 512) return NOT_FAT;
    uint8_t sector[512];
    int result = read_exact(volume, 0, sector, sizeof sector);
    if (result != OK) return result;
    Geometry g;
    result = parse_boot_sector(sector, sizeof sector, source.size, g);
    if (result != OK) return result;
    volume.geometry = g;
    load_fat(volume);
    find_shared_clusters(volume);
    return OK;
}

namespace {

long memory_read(void* context, uint64_t offset, void* buffer, unsigned long count) {
    auto* image = static_cast<MemoryImage*>(context);
    if (offset >= image->size) return 0;
    uint64_t left = image->size - offset;
    size_t taken = static_cast<size_t>(count < left ? count : left);
    std::memcpy(buffer, image->data + offset, taken);
    return static_cast<long>(taken);
}

}  // namespace

Source memory_source(MemoryImage& image) {
    Source source;
    source.read = memory_read;
    source.context = &image;
    source.size = image.size;
    return source;
}

}  // namespace fat
