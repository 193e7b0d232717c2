// The FAT image reader going on from where its last read or listing
// stopped: reads in mixed pieces, across cluster ends and the jumps of a
// fragmented chain, seeks back, several files and directories in turn
// (more than the volume keeps walks of), chains that loop after being
// long enough for the size or end short, a directory that shares a cluster
// with a file, and a source that refuses large reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/core/fat_image.h"
#include "tests/support/fat_images.h"

namespace {

using fat_test::add_root_file;
using fat_test::blank_floppy;
using fat_test::Bytes;
using fat_test::list;
using fat_test::names;
using fat_test::pattern_bytes;
using fat_test::put_root_entry;
using fat_test::set_fat;

fat::Geometry geometry_of(const Bytes& b) {
    fat::Geometry g;
    EXPECT_EQ(fat::parse_boot_sector(b.data(), b.size(), b.size(), g), fat::OK);
    return g;
}

// A floppy (of sectors_per_cluster) whose FRAG.DAT lies in runs of
// clusters that follow one another, with jumps forward and back and a run
// laid backwards, its last cluster partly used.
struct Fragmented {
    Bytes bytes;
    fat::Geometry g;
    std::string frag;
    explicit Fragmented(uint8_t sectors_per_cluster) : bytes(blank_floppy()) {
        bytes[13] = sectors_per_cluster;
        g = geometry_of(bytes);
        const std::vector<uint32_t> chain{10, 11, 12, 40, 41, 5, 6, 7, 8, 100, 99, 98};
        frag = pattern_bytes(chain.size() * g.cluster_bytes - 100, 21);
        add_root_file(bytes, g, 0, "FRAG    DAT", chain, frag);
    }
};

struct Piece {
    uint32_t offset;
    unsigned long count;
};

// The reads a file of this cluster size gets in turn: the start, up to and
// across cluster ends and run ends, a seek back, runs of several clusters,
// the end and past it, then the whole file.
std::vector<Piece> pieces_for(uint32_t cluster, uint32_t size) {
    return {{0, 1},
            {1, cluster - 1},
            {cluster, cluster},
            {2 * cluster, cluster + 188},
            {3 * cluster + 188, 3 * cluster},
            {100, 50},
            {150, 2 * cluster},
            {3 * cluster - 1, 2},
            {5 * cluster - 3, 4 * cluster + 6},
            {11 * cluster - 7, 30},
            {size - 1, 1},
            {size - 10, 1000},
            {size, 10},
            {size + 5, 10},
            {7 * cluster, 1},
            {7 * cluster + 1, cluster},
            {0, size}};
}

TEST(FatCursor, PiecesAcrossClusterEndsAndSeeksBackMatchTheFile) {
    for (uint8_t sectors : {uint8_t{1}, uint8_t{4}}) {
        SCOPED_TRACE("sectors per cluster " + std::to_string(sectors));
        Fragmented disk(sectors);
        fat::MemoryImage memory{disk.bytes.data(), disk.bytes.size()};
        auto volume = std::make_unique<fat::Volume>();
        ASSERT_EQ(fat::open_volume(*volume, fat::memory_source(memory)), fat::OK);
        fat::Entry file;
        ASSERT_EQ(fat::find_entry(*volume, "FRAG.DAT", file), fat::OK);
        const uint32_t size = file.size;
        std::vector<char> buffer(size + 64);
        for (const Piece& p : pieces_for(disk.g.cluster_bytes, size)) {
            SCOPED_TRACE("offset " + std::to_string(p.offset) + " count " +
                         std::to_string(p.count));
            uint32_t from = std::min(p.offset, size);
            size_t expected = std::min<size_t>(p.count, size - from);
            std::fill(buffer.begin(), buffer.end(), '\x7E');
            long got = fat::read_file(*volume, file, p.offset, buffer.data(), p.count);
            ASSERT_EQ(got, static_cast<long>(expected));
            EXPECT_TRUE(std::string(buffer.data(), expected) == disk.frag.substr(from, expected));
            EXPECT_EQ(buffer[expected], '\x7E');  // nothing written past what was read
        }
    }
}

TEST(FatCursor, RandomPiecesAndSeeksMatchTheFileByteForByte) {
    Fragmented disk(1);
    fat::MemoryImage memory{disk.bytes.data(), disk.bytes.size()};
    auto volume = std::make_unique<fat::Volume>();
    ASSERT_EQ(fat::open_volume(*volume, fat::memory_source(memory)), fat::OK);
    fat::Entry file;
    ASSERT_EQ(fat::find_entry(*volume, "FRAG.DAT", file), fat::OK);
    const unsigned long sizes[] = {1, 31, 511, 512, 513, 1000, 1536, 4096};
    std::mt19937 random(5);
    auto below = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    std::vector<char> buffer(4096);
    uint32_t position = 0;
    for (int step = 0; step < 3000; ++step) {
        if (below(4) == 0 || position >= file.size) position = below(file.size);
        unsigned long count = sizes[below(8)];
        long got = fat::read_file(*volume, file, position, buffer.data(), count);
        size_t expected = std::min<size_t>(count, file.size - position);
        ASSERT_EQ(got, static_cast<long>(expected)) << "step " << step;
        ASSERT_TRUE(std::string(buffer.data(), expected) == disk.frag.substr(position, expected))
            << "step " << step << " at " << position << " count " << count;
        position += static_cast<uint32_t>(got);
    }
}

// Files FILE0.DAT .. FILE10.DAT whose clusters interleave (file k in
// clusters 200 + k, 220 + k, 240 + k), read in turn a piece at a time with
// listings in between: more files than the volume keeps walks of.
TEST(FatCursor, FilesReadInTurnWithListingsBetweenKeepTheirOwnBytes) {
    Bytes b = blank_floppy();
    fat::Geometry g = geometry_of(b);
    constexpr int FILES = fat::CHAIN_CURSORS + 3;
    std::vector<std::string> contents;
    for (uint32_t k = 0; k < FILES; ++k) {
        std::string name11 = "FILE" + std::to_string(k);
        name11.resize(8, ' ');
        name11 += "DAT";
        contents.push_back(pattern_bytes(3 * g.cluster_bytes - k, 40 + k));
        add_root_file(b, g, k, name11.c_str(), {200 + k, 220 + k, 240 + k}, contents.back());
    }
    fat::MemoryImage memory{b.data(), b.size()};
    auto volume = std::make_unique<fat::Volume>();
    ASSERT_EQ(fat::open_volume(*volume, fat::memory_source(memory)), fat::OK);
    std::vector<fat::Entry> files(FILES);
    std::vector<std::string> read(FILES);
    for (int k = 0; k < FILES; ++k) {
        std::string path = "FILE" + std::to_string(k) + ".DAT";
        ASSERT_EQ(fat::find_entry(*volume, path.c_str(), files[k]), fat::OK);
    }
    char piece[300];
    for (bool more = true; more;) {
        more = false;
        for (int k = 0; k < FILES; ++k) {
            long got = fat::read_file(*volume, files[k], static_cast<uint32_t>(read[k].size()),
                                      piece, sizeof piece);
            ASSERT_GE(got, 0);
            read[k].append(piece, static_cast<size_t>(got));
            more = more || got > 0;
            if (k % 4 == 0) {
                ASSERT_EQ(list(*volume, fat::ROOT).size(), size_t{FILES});
            }
        }
    }
    for (int k = 0; k < FILES; ++k) EXPECT_TRUE(read[k] == contents[k]) << "FILE" << k;
}

// A subdirectory SUB at a root slot, of two full clusters of entries
// E000.DAT .. E031.DAT (no end mark), its chain given by the test.
void add_subdirectory(Bytes& b, const fat::Geometry& g, uint32_t root_slot, uint32_t first,
                      uint32_t second) {
    put_root_entry(b, g, root_slot, "SUB        ", fat::ATTR_DIRECTORY, first, 0);
    const uint32_t per_cluster = g.cluster_bytes / 32;
    for (uint32_t slot = 0; slot < 2 * per_cluster; ++slot) {
        uint32_t cluster = slot < per_cluster ? first : second;
        size_t at = g.data_offset + (cluster - 2) * g.cluster_bytes + (slot % per_cluster) * 32;
        char name11[32];
        std::snprintf(name11, sizeof name11, "E%03u    DAT", slot % 1000);
        std::memcpy(b.data() + at, name11, 11);
        b[at + 11] = fat::ATTR_ARCHIVE;
    }
}

TEST(FatCursor, ChainsThatLoopOrEndShortFailEveryReadAndListing) {
    Bytes b = blank_floppy();
    fat::Geometry g = geometry_of(b);
    std::string good = pattern_bytes(1500, 61);
    add_root_file(b, g, 0, "GOOD    DAT", {20, 21, 22}, good);
    // Long enough for its size, but the chain goes on from its third
    // cluster back to its second.
    add_root_file(b, g, 1, "LOOPED  DAT", {30, 31, 32}, pattern_bytes(1500, 62));
    set_fat(b, g, 32, 31);
    add_subdirectory(b, g, 2, 50, 51);
    set_fat(b, g, 50, 51);
    set_fat(b, g, 51, 50);
    // Shorter than its size: even a read of its first bytes fails.
    add_root_file(b, g, 3, "SHORT   DAT", {70, 71, 72}, pattern_bytes(1500, 63));
    set_fat(b, g, 71, 0xFFF);
    fat::MemoryImage memory{b.data(), b.size()};
    auto volume = std::make_unique<fat::Volume>();
    ASSERT_EQ(fat::open_volume(*volume, fat::memory_source(memory)), fat::OK);
    fat::Entry looped;
    fat::Entry healthy;
    fat::Entry short_file;
    ASSERT_EQ(fat::find_entry(*volume, "LOOPED.DAT", looped), fat::OK);
    ASSERT_EQ(fat::find_entry(*volume, "GOOD.DAT", healthy), fat::OK);
    ASSERT_EQ(fat::find_entry(*volume, "SHORT.DAT", short_file), fat::OK);
    char piece[2000];
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (uint32_t offset : {0u, 600u, 1499u, 1500u}) {
            EXPECT_EQ(fat::read_file(*volume, looped, offset, piece, 100), fat::BAD_CHAIN)
                << offset;
            EXPECT_EQ(fat::read_file(*volume, short_file, offset, piece, 100), fat::BAD_CHAIN)
                << offset;
        }
        ASSERT_EQ(fat::read_file(*volume, healthy, 0, piece, sizeof piece), 1500);
        EXPECT_TRUE(std::string(piece, 1500) == good);
        // The directory lists its two clusters, then meets the loop.
        fat::Entry sub;
        ASSERT_EQ(fat::find_entry(*volume, "SUB", sub), fat::OK);
        int result = 1;
        std::vector<fat::Entry> entries = list(*volume, sub.first_cluster, &result);
        EXPECT_EQ(result, fat::BAD_CHAIN);
        ASSERT_EQ(entries.size(), size_t{32});
        EXPECT_STREQ(entries[31].name, "E031.DAT");
        fat::Entry found;
        EXPECT_EQ(fat::find_entry(*volume, "SUB\\E020.DAT", found), fat::OK);
        EXPECT_EQ(found.slot, 20u);
        EXPECT_EQ(fat::find_entry(*volume, "SUB\\NONE.DAT", found), fat::BAD_CHAIN);
    }
}

// A subdirectory whose second cluster is a file's too: opening walks the
// directory before it knows the shared clusters, and it still fails after.
TEST(FatCursor, ADirectoryCrossLinkedWithAFileFailsAtTheSharedCluster) {
    Bytes b = blank_floppy();
    fat::Geometry g = geometry_of(b);
    add_root_file(b, g, 0, "FILE    DAT", {51}, pattern_bytes(100, 64));
    add_subdirectory(b, g, 1, 50, 51);
    set_fat(b, g, 50, 51);
    fat::MemoryImage memory{b.data(), b.size()};
    auto volume = std::make_unique<fat::Volume>();
    ASSERT_EQ(fat::open_volume(*volume, fat::memory_source(memory)), fat::OK);
    fat::Entry sub;
    ASSERT_EQ(fat::find_entry(*volume, "SUB", sub), fat::OK);
    int result = 1;
    EXPECT_EQ(list(*volume, sub.first_cluster, &result).size(), g.cluster_bytes / 32);
    EXPECT_EQ(result, fat::BAD_CHAIN);
    fat::Entry file;
    ASSERT_EQ(fat::find_entry(*volume, "FILE.DAT", file), fat::OK);
    char piece[100];
    EXPECT_EQ(fat::read_file(*volume, file, 0, piece, sizeof piece), fat::BAD_CHAIN);
}

TEST(FatCursor, DirectoryReadOnFromEachSlotAsFromTheStart) {
    Bytes b = blank_floppy();
    fat::Geometry g = geometry_of(b);
    add_subdirectory(b, g, 0, 60, 64);  // clusters that do not follow each other
    set_fat(b, g, 60, 64);
    set_fat(b, g, 64, 0xFFF);
    fat::MemoryImage memory{b.data(), b.size()};
    auto volume = std::make_unique<fat::Volume>();
    ASSERT_EQ(fat::open_volume(*volume, fat::memory_source(memory)), fat::OK);
    fat::Entry sub;
    ASSERT_EQ(fat::find_entry(*volume, "SUB", sub), fat::OK);
    // From every slot, back and forth: the entry at it, then the end.
    for (uint32_t start : {31u, 0u, 16u, 15u, 1u, 17u, 30u}) {
        uint32_t slot = start;
        fat::Entry entry;
        ASSERT_EQ(fat::read_dir(*volume, sub.first_cluster, slot, entry), 1) << start;
        char name[13];
        std::snprintf(name, sizeof name, "E%03u.DAT", start);
        EXPECT_STREQ(entry.name, name);
        EXPECT_EQ(entry.slot, start);
        slot = 32;
        EXPECT_EQ(fat::read_dir(*volume, sub.first_cluster, slot, entry), 0);
    }
}

// A source that refuses reads over one sector (a device that takes no
// more at once): the reader falls back to reading a sector or an entry at
// a time and reads everything as from memory.
struct SmallReads {
    fat::MemoryImage memory;
    int refused = 0;
};

long small_read(void* context, uint64_t offset, void* buffer, unsigned long count) {
    auto* source = static_cast<SmallReads*>(context);
    if (count > 512) {
        ++source->refused;
        return -1;
    }
    std::memcpy(buffer, source->memory.data + offset, count);
    return static_cast<long>(count);
}

TEST(FatCursor, ASourceThatRefusesLargeReadsReadsTheSame) {
    Fragmented disk(1);
    add_subdirectory(disk.bytes, disk.g, 1, 300, 301);
    set_fat(disk.bytes, disk.g, 300, 301);
    set_fat(disk.bytes, disk.g, 301, 0xFFF);
    SmallReads small{{disk.bytes.data(), disk.bytes.size()}};
    fat::Source source{small_read, &small, disk.bytes.size()};
    auto volume = std::make_unique<fat::Volume>();
    ASSERT_EQ(fat::open_volume(*volume, source), fat::OK);
    fat::Entry sub;
    ASSERT_EQ(fat::find_entry(*volume, "SUB", sub), fat::OK);
    EXPECT_EQ(list(*volume, sub.first_cluster).size(), size_t{32});
    EXPECT_EQ(names(list(*volume, fat::ROOT)), (std::vector<std::string>{"FRAG.DAT", "SUB"}));
    fat::Entry file;
    ASSERT_EQ(fat::find_entry(*volume, "FRAG.DAT", file), fat::OK);
    std::string read;
    char piece[700];
    for (long got = 1; got > 0;) {
        got = fat::read_file(*volume, file, static_cast<uint32_t>(read.size()), piece, 300);
        ASSERT_GE(got, 0);
        read.append(piece, static_cast<size_t>(got));
    }
    EXPECT_TRUE(read == disk.frag);
    EXPECT_EQ(fat::free_clusters(*volume), static_cast<long>(disk.g.cluster_count) - 14);
    // Across clusters that follow one another on the disk.
    ASSERT_EQ(fat::read_file(*volume, file, 10, piece, 600), 600);
    EXPECT_TRUE(std::string(piece, 600) == disk.frag.substr(10, 600));
    EXPECT_GT(small.refused, 0);
}

}  // namespace
