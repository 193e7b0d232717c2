// The FAT image reader on damaged disks: impossible boot sectors, chains
// that loop, leave the file system, run into another file or end too soon,
// directories that never end. Each gives its error to the call that meets
// it, nothing is read outside the image, and the rest of the disk reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/fat_image.h"
#include "tests/support/fat_images.h"

namespace {

using fat_test::add_root_file;
using fat_test::blank_floppy;
using fat_test::get_fat;
using fat_test::list;
using fat_test::names;
using fat_test::pattern_bytes;
using fat_test::put_word;
using fat_test::read_all;
using fat_test::set_fat;

using fat_test::Bytes;

// A memory source that records any read reaching past the image.
struct CheckedImage {
    CheckedImage() = default;
    explicit CheckedImage(Bytes image) : bytes(std::move(image)) {}
    Bytes bytes;
    uint64_t served = 0;  // how much of bytes the source shows (a cut device)
    bool outside = false;
    fat::Volume volume;
};

long checked_read(void* context, uint64_t offset, void* buffer, unsigned long count) {
    auto* image = static_cast<CheckedImage*>(context);
    if (offset + count > image->bytes.size()) image->outside = true;
    if (offset >= image->served) return 0;
    uint64_t taken = std::min<uint64_t>(count, image->served - offset);
    std::memcpy(buffer, image->bytes.data() + offset, taken);
    return static_cast<long>(taken);
}

// Opens the image; size_known false: the source gives no size, as a device.
int open_checked(CheckedImage& image, bool size_known = true) {
    if (image.served == 0) image.served = image.bytes.size();
    fat::Source source;
    source.read = checked_read;
    source.context = &image;
    source.size = size_known ? image.bytes.size() : fat::SIZE_UNKNOWN;
    return fat::open_volume(image.volume, source);
}

TEST(FatBootSector, BlankFloppyOpensEmpty) {
    CheckedImage image{blank_floppy()};
    ASSERT_EQ(open_checked(image), fat::OK);
    EXPECT_EQ(image.volume.geometry.fat_bits, 12);
    EXPECT_EQ(image.volume.geometry.cluster_count, 2847u);
    EXPECT_EQ(image.volume.geometry.serial, 0xCAFEBEEFu);
    EXPECT_EQ(fat::free_clusters(image.volume), 2847);
    int result = 1;
    EXPECT_TRUE(list(image.volume, fat::ROOT, &result).empty());
    EXPECT_EQ(result, 0);
    char label[12];
    EXPECT_EQ(fat::volume_label(image.volume, label), 0);
    EXPECT_FALSE(image.outside);
}

struct BootCase {
    const char* what;
    size_t at;  // the byte to change
    int width;  // 1, 2 or 4 bytes
    uint32_t value;
    int expected;
};

TEST(FatBootSector, RecognitionAndGeometryTable) {
    const BootCase cases[] = {
        {"no jump", 0, 1, 0x00, fat::NOT_FAT},
        {"short jump without nop", 2, 1, 0x00, fat::NOT_FAT},
        {"near jump", 0, 1, 0xE9, fat::OK},
        {"sector size 0", 11, 2, 0, fat::NOT_FAT},
        {"sector size 256", 11, 2, 256, fat::NOT_FAT},
        {"sector size 768", 11, 2, 768, fat::NOT_FAT},
        {"sector size 8192", 11, 2, 8192, fat::NOT_FAT},
        // A disk larger than the image is an image cut short: what is there reads.
        {"sector size 1024: disk larger than the image", 11, 2, 1024, fat::OK},
        {"no sectors a cluster", 13, 1, 0, fat::NOT_FAT},
        {"3 sectors a cluster", 13, 1, 3, fat::NOT_FAT},
        {"2 sectors a cluster", 13, 1, 2, fat::OK},
        {"no reserved sector", 14, 2, 0, fat::BAD_GEOMETRY},
        {"no FAT", 16, 1, 0, fat::NOT_FAT},
        {"three FATs", 16, 1, 3, fat::NOT_FAT},
        {"one FAT", 16, 1, 1, fat::OK},
        {"no root entries", 17, 2, 0, fat::NOT_FAT},
        {"root larger than the disk", 17, 2, 65535, fat::BAD_GEOMETRY},
        {"media 0x00", 21, 1, 0x00, fat::NOT_FAT},
        {"media 0xF5", 21, 1, 0xF5, fat::NOT_FAT},
        {"media 0xF8", 21, 1, 0xF8, fat::OK},
        {"FAT size 0", 22, 2, 0, fat::NOT_FAT},
        {"FAT too small for the clusters", 22, 2, 1, fat::BAD_GEOMETRY},
        {"FATs larger than the disk", 22, 2, 2000, fat::BAD_GEOMETRY},
        {"reserved region past the disk", 14, 2, 3000, fat::BAD_GEOMETRY},
        {"no total sectors", 19, 2, 0, fat::BAD_GEOMETRY},
        {"one sector more than the image", 19, 2, 2881, fat::OK},
        {"fewer sectors than the image", 19, 2, 2000, fat::OK},
        {"no data region", 19, 2, 33, fat::BAD_GEOMETRY},
    };
    for (const BootCase& c : cases) {
        CheckedImage image{blank_floppy()};
        if (c.width == 1) image.bytes[c.at] = static_cast<uint8_t>(c.value);
        if (c.width >= 2) put_word(image.bytes, c.at, c.value);
        EXPECT_EQ(open_checked(image), c.expected) << c.what;
        EXPECT_FALSE(image.outside) << c.what;
        if (c.expected != fat::OK) continue;
        // A usable disk lists and counts without damage.
        int result = 1;
        list(image.volume, fat::ROOT, &result);
        EXPECT_EQ(result, 0) << c.what;
        EXPECT_GT(fat::free_clusters(image.volume), 0) << c.what;
    }
}

TEST(FatBootSector, ThirtyTwoBitTotalAndFat32AndShortImages) {
    CheckedImage big{blank_floppy()};
    put_word(big.bytes, 19, 0);
    put_word(big.bytes, 32, 2880);
    EXPECT_EQ(open_checked(big), fat::OK);
    EXPECT_EQ(big.volume.geometry.total_sectors, 2880u);

    CheckedImage fat32{blank_floppy()};
    put_word(fat32.bytes, 17, 0);  // FAT32: no root region, FAT size elsewhere
    put_word(fat32.bytes, 22, 0);
    EXPECT_EQ(open_checked(fat32), fat::NOT_FAT);

    CheckedImage zero{Bytes(1474560, 0)};
    EXPECT_EQ(open_checked(zero), fat::NOT_FAT);
    CheckedImage none{Bytes()};
    EXPECT_EQ(open_checked(none), fat::NOT_FAT);
    EXPECT_FALSE(none.outside);
    CheckedImage tiny{Bytes(100, 0xEB)};
    EXPECT_EQ(open_checked(tiny), fat::NOT_FAT);
    EXPECT_FALSE(tiny.outside);
    CheckedImage cut{blank_floppy()};
    cut.served = 300;  // a device that gives less than a sector
    EXPECT_EQ(open_checked(cut, false), fat::IO_ERROR);
}

TEST(FatDevice, CutImageOfUnknownSizeFailsOnlyPastTheCut) {
    CheckedImage image{blank_floppy()};
    ASSERT_EQ(open_checked(image), fat::OK);
    const fat::Geometry g = image.volume.geometry;
    std::string early = pattern_bytes(600, 7);
    std::string late = pattern_bytes(1024, 8);
    add_root_file(image.bytes, g, 0, "EARLY   TXT", {2, 3}, early);
    add_root_file(image.bytes, g, 1, "LATE    DAT", {2847, 2848}, late);
    image.served = g.data_offset + 100 * g.cluster_bytes;
    ASSERT_EQ(open_checked(image, false), fat::OK);
    long result = 0;
    EXPECT_EQ(read_all(image.volume, "EARLY.TXT", &result), early);
    read_all(image.volume, "LATE.DAT", &result);
    EXPECT_EQ(result, fat::IO_ERROR);
    EXPECT_EQ(read_all(image.volume, "EARLY.TXT", &result), early);
}

// The damaged-chain table runs on a disk made with the tools:
//   GOOD1.TXT (3 clusters), VICTIM.TXT (4), GOOD2.TXT (2), SUB\INNER.TXT (2).
struct Disk {
    CheckedImage image;
    std::map<std::string, std::string> contents;          // by path
    std::map<std::string, std::vector<uint32_t>> chains;  // by path, also "SUB"
    std::map<std::string, size_t> entry_at;               // image offset of the entry
    const fat::Geometry& g() const { return image.volume.geometry; }
    uint32_t eoc() const { return g().fat_bits == 12 ? 0xFFF : 0xFFFF; }
};

void note_chain(Disk& disk, const std::string& path) {
    fat::Entry entry;
    ASSERT_EQ(fat::find_entry(disk.image.volume, path.c_str(), entry), fat::OK) << path;
    std::vector<uint32_t>& chain = disk.chains[path];
    for (uint32_t c = entry.first_cluster; c >= 2 && c < disk.eoc() - 7 && chain.size() < 10;
         c = get_fat(disk.image.bytes, disk.g(), c))
        chain.push_back(c);
}

bool make_disk(Disk& disk, int fat_bits) {
    fat_test::ToolImage tool;
    bool made = fat_bits == 12 ? tool.format("-F 12", 1440) : tool.format("-F 16 -s 1", 4 * 1024);
    disk.contents = {{"\\GOOD1.TXT", pattern_bytes(1500, 11)},
                     {"\\VICTIM.TXT", pattern_bytes(2000, 12)},
                     {"\\GOOD2.TXT", pattern_bytes(1000, 13)},
                     {"\\SUB\\INNER.TXT", pattern_bytes(600, 14)}};
    made = made && tool.put("::/GOOD1.TXT", disk.contents["\\GOOD1.TXT"]) &&
           tool.put("::/VICTIM.TXT", disk.contents["\\VICTIM.TXT"]) &&
           tool.put("::/GOOD2.TXT", disk.contents["\\GOOD2.TXT"]) &&
           tool.mtool("mmd", {"::/SUB"}) &&
           tool.put("::/SUB/INNER.TXT", disk.contents["\\SUB\\INNER.TXT"]);
    if (!made) return false;
    disk.image.bytes = tool.bytes();
    if (open_checked(disk.image) != fat::OK) return false;
    for (const char* path :
         {"\\GOOD1.TXT", "\\VICTIM.TXT", "\\GOOD2.TXT", "\\SUB", "\\SUB\\INNER.TXT"})
        note_chain(disk, path);
    // The root entries are in slots 0..3 in the order made.
    const char* order[] = {"\\GOOD1.TXT", "\\VICTIM.TXT", "\\GOOD2.TXT", "\\SUB"};
    for (size_t i = 0; i < 4; ++i) disk.entry_at[order[i]] = disk.g().root_offset + i * 32;
    return disk.chains["\\VICTIM.TXT"].size() == 4 && disk.chains["\\GOOD2.TXT"].size() == 2;
}

using Damage = void (*)(Disk&);

struct DamageCase {
    const char* what;
    Damage damage;
    std::vector<std::string> failing;  // paths whose read gives BAD_CHAIN
    int sub_listing;                   // read_dir's last result on SUB
};

void link(Disk& d, const char* path, size_t index, uint32_t value) {
    set_fat(d.image.bytes, d.g(), d.chains[path][index], value);
}
uint32_t chain_at(Disk& d, const char* path, size_t index) { return d.chains[path][index]; }

const DamageCase damage_cases[] = {
    {"last cluster back to the first",
     [](Disk& d) { link(d, "\\VICTIM.TXT", 3, chain_at(d, "\\VICTIM.TXT", 0)); },
     {"\\VICTIM.TXT"},
     0},
    {"cluster onto itself",
     [](Disk& d) { link(d, "\\VICTIM.TXT", 1, chain_at(d, "\\VICTIM.TXT", 1)); },
     {"\\VICTIM.TXT"},
     0},
    {"free cluster in the chain",
     [](Disk& d) { link(d, "\\VICTIM.TXT", 1, 0); },
     {"\\VICTIM.TXT"},
     0},
    {"cluster 1 in the chain", [](Disk& d) { link(d, "\\VICTIM.TXT", 1, 1); }, {"\\VICTIM.TXT"}, 0},
    {"cluster past the last",
     [](Disk& d) { link(d, "\\VICTIM.TXT", 1, d.g().cluster_count + 2); },
     {"\\VICTIM.TXT"},
     0},
    {"bad cluster mark",
     [](Disk& d) { link(d, "\\VICTIM.TXT", 2, d.eoc() - 8); },
     {"\\VICTIM.TXT"},
     0},
    {"reserved value",
     [](Disk& d) { link(d, "\\VICTIM.TXT", 2, d.eoc() - 15); },
     {"\\VICTIM.TXT"},
     0},
    {"chain shorter than the size",
     [](Disk& d) { link(d, "\\VICTIM.TXT", 1, d.eoc()); },
     {"\\VICTIM.TXT"},
     0},
    {"cross-linked into a shorter chain",
     [](Disk& d) { link(d, "\\VICTIM.TXT", 0, chain_at(d, "\\GOOD2.TXT", 0)); },
     {"\\VICTIM.TXT", "\\GOOD2.TXT"},
     0},
    {"two files sharing clusters (the first one's chain long enough)",
     [](Disk& d) { link(d, "\\VICTIM.TXT", 3, chain_at(d, "\\GOOD2.TXT", 0)); },
     {"\\VICTIM.TXT", "\\GOOD2.TXT"},
     0},
    {"subdirectory sharing a file's clusters",
     [](Disk& d) {
         put_word(d.image.bytes, d.entry_at["\\SUB"] + 26, chain_at(d, "\\GOOD1.TXT", 0));
     },
     {"\\GOOD1.TXT", "\\SUB\\INNER.TXT"},
     fat::BAD_CHAIN},
    {"cross-linked into another chain and back",
     [](Disk& d) {
         link(d, "\\VICTIM.TXT", 1, chain_at(d, "\\GOOD2.TXT", 0));
         link(d, "\\GOOD2.TXT", 1, chain_at(d, "\\VICTIM.TXT", 0));
     },
     {"\\VICTIM.TXT", "\\GOOD2.TXT"},
     0},
    {"first cluster past the disk",
     [](Disk& d) {
         put_word(d.image.bytes, d.entry_at["\\VICTIM.TXT"] + 26, d.g().cluster_count + 2);
     },
     {"\\VICTIM.TXT"},
     0},
    {"first cluster 0 with a size",
     [](Disk& d) { put_word(d.image.bytes, d.entry_at["\\VICTIM.TXT"] + 26, 0); },
     {"\\VICTIM.TXT"},
     0},
    {"size larger than the disk",
     [](Disk& d) { put_word(d.image.bytes, d.entry_at["\\VICTIM.TXT"] + 30, 0x7FFF); },
     {"\\VICTIM.TXT"},
     0},
    {"subdirectory outside the disk",
     [](Disk& d) { put_word(d.image.bytes, d.entry_at["\\SUB"] + 26, d.g().cluster_count + 9); },
     {"\\SUB\\INNER.TXT"},
     fat::BAD_CHAIN},
    {"subdirectory that never ends",
     [](Disk& d) {
         uint32_t sub = chain_at(d, "\\SUB", 0);
         size_t start = d.g().data_offset + (sub - 2) * d.g().cluster_bytes;
         for (size_t at = start + 3 * 32; at < start + d.g().cluster_bytes; at += 32)
             d.image.bytes[at] = 0xE5;
         set_fat(d.image.bytes, d.g(), sub, sub);
     },
     {},
     fat::BAD_CHAIN},
    {"root without an end mark",
     [](Disk& d) {
         for (uint32_t slot = 4; slot < d.g().root_entries; ++slot)
             d.image.bytes[d.g().root_offset + slot * 32] = 0xE5;
     },
     {},
     0},
};

TEST(FatDamage, EachDamageFailsItsFileAndTheRestReads) {
    if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
    for (int fat_bits : {12, 16}) {
        Disk made;
        ASSERT_TRUE(make_disk(made, fat_bits));
        Disk disk;  // one for all cases: the copy below reuses its buffer
        for (const DamageCase& c : damage_cases) {
            SCOPED_TRACE(std::string(c.what) + " on FAT" + std::to_string(fat_bits));
            disk.image.bytes = made.image.bytes;
            ASSERT_EQ(open_checked(disk.image), fat::OK);
            disk.contents = made.contents;
            disk.chains = made.chains;
            disk.entry_at = made.entry_at;
            c.damage(disk);
            ASSERT_EQ(open_checked(disk.image), fat::OK);
            fat::Volume& volume = disk.image.volume;
            for (const auto& [path, bytes] : disk.contents) {
                long result = 0;
                std::string got = read_all(volume, path.c_str(), &result);
                bool failing =
                    std::find(c.failing.begin(), c.failing.end(), path) != c.failing.end();
                if (failing) {
                    EXPECT_EQ(result, fat::BAD_CHAIN) << path;
                } else {
                    EXPECT_EQ(result, static_cast<long>(bytes.size())) << path;
                    EXPECT_TRUE(got == bytes) << path;
                }
            }
            int result = 1;
            EXPECT_EQ(names(list(volume, fat::ROOT, &result)),
                      (std::vector<std::string>{"GOOD1.TXT", "VICTIM.TXT", "GOOD2.TXT", "SUB"}));
            EXPECT_EQ(result, 0);
            fat::Entry sub;
            ASSERT_EQ(fat::find_entry(volume, "\\SUB", sub), fat::OK);
            list(volume, sub.first_cluster, &result);
            EXPECT_EQ(result, c.sub_listing);
            EXPECT_GE(fat::free_clusters(volume), 0);
            EXPECT_FALSE(disk.image.outside);
        }
    }
}

}  // namespace
