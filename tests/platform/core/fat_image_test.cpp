// The FAT image reader on disks made with mkfs.fat and mtools: geometry,
// listings as DOS shows them, attributes, times, paths, file contents and
// free space.
#include "platform/core/fat_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fat_images.h"

namespace {

using fat_test::Bytes;
using fat_test::list;
using fat_test::names;
using fat_test::OpenImage;
using fat_test::pattern_bytes;
using fat_test::read_all;
using fat_test::ToolImage;

using Names = std::vector<std::string>;

struct RawEntry {
    const char* name11;
    uint8_t attributes;
    const char* shown;  // nullptr: not listed
};

// Entries written by hand into a blank floppy's root, in this order.
TEST(FatImage, WhichEntriesAreShownAndHowNamesRead) {
    const RawEntry entries[] = {
        {"README  TXT", fat::ATTR_ARCHIVE, "README.TXT"},
        {"NOEXT      ", 0, "NOEXT"},
        {"A       B  ", 0, "A.B"},
        {"\x05"
         "BC     DAT",
         0,
         "\xE5"
         "BC.DAT"},                      // 0x05 stands for a first byte 0xE5
        {"\xE5OLD    TXT", 0, nullptr},  // deleted
        {"DISK LABEL ", fat::ATTR_VOLUME_LABEL, nullptr},
        {"Bl\0o\0n\0g\0\0\0", fat::ATTR_LONG_NAME, nullptr},
        {".          ", fat::ATTR_DIRECTORY, nullptr},
        {"..         ", fat::ATTR_DIRECTORY, nullptr},
        {"HIDDEN  SYS", fat::ATTR_HIDDEN | fat::ATTR_SYSTEM, "HIDDEN.SYS"},
        {"lower   txt", 0, "lower.txt"},  // shown as stored
        {"\0FTER   TXT", 0, nullptr},     // ends the directory
        {"AFTER   TXT", 0, nullptr},      // past the end
    };
    Bytes bytes = fat_test::blank_floppy();
    fat::Geometry g;
    ASSERT_EQ(fat::parse_boot_sector(bytes.data(), 512, bytes.size(), g), fat::OK);
    for (uint32_t slot = 0; slot < std::size(entries); ++slot)
        fat_test::put_root_entry(bytes, g, slot, entries[slot].name11, entries[slot].attributes, 0,
                                 (slot + 1) * 100);
    OpenImage image(bytes);
    ASSERT_EQ(image.opened, fat::OK);
    std::vector<fat::Entry> listed = list(image.volume, fat::ROOT);
    Names expected;
    std::vector<uint32_t> slots;
    for (size_t i = 0; i < std::size(entries); ++i) {
        if (entries[i].shown == nullptr) continue;
        expected.push_back(entries[i].shown);
        slots.push_back(static_cast<uint32_t>(i));
    }
    EXPECT_EQ(names(listed), expected);
    ASSERT_EQ(listed.size(), slots.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].slot, slots[i]) << listed[i].name;
        EXPECT_EQ(listed[i].size, (slots[i] + 1) * 100) << listed[i].name;
        EXPECT_EQ(listed[i].attributes, entries[slots[i]].attributes) << listed[i].name;
    }
    char label[12];
    EXPECT_EQ(fat::volume_label(image.volume, label), 1);
    EXPECT_STREQ(label, "DISK LABEL");
    fat::Entry entry;
    EXPECT_EQ(fat::find_entry(image.volume, "Readme.Txt", entry), fat::OK);
    EXPECT_EQ(entry.slot, 0u);
    EXPECT_EQ(fat::find_entry(image.volume, "LOWER.TXT", entry), fat::OK);
    EXPECT_EQ(fat::find_entry(image.volume, "AFTER.TXT", entry), fat::NOT_FOUND);
    EXPECT_EQ(fat::find_entry(image.volume, "OLD.TXT", entry), fat::NOT_FOUND);
}

TEST(FatImage, FloppyIsFat12WithItsSerialAndLabel) {
    if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
    ToolImage tool;
    ASSERT_TRUE(tool.format("-F 12 -n INSTALL1 -i 1234ABCD", 1440));
    OpenImage image(tool.bytes());
    ASSERT_EQ(image.opened, fat::OK);
    const fat::Geometry& g = image.volume.geometry;
    EXPECT_EQ(g.fat_bits, 12);
    EXPECT_EQ(g.bytes_per_sector, 512u);
    EXPECT_EQ(g.total_sectors, 2880u);
    EXPECT_EQ(g.media, 0xF0);
    EXPECT_EQ(g.cluster_bytes, 512u);
    EXPECT_EQ(g.cluster_count, 2847u);
    EXPECT_TRUE(g.has_serial);
    EXPECT_EQ(g.serial, 0x1234ABCDu);
    EXPECT_EQ(fat::free_clusters(image.volume), 2847);
    char label[12];
    EXPECT_EQ(fat::volume_label(image.volume, label), 1);
    EXPECT_STREQ(label, "INSTALL1");
    EXPECT_TRUE(list(image.volume, fat::ROOT).empty());  // the label is not listed
}

TEST(FatImage, SixteenMegabytesIsFat16AndFilesReadBackWhole) {
    if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
    ToolImage tool;
    ASSERT_TRUE(tool.format("-F 16", 16 * 1024));
    std::string big = pattern_bytes(300000, 1);
    std::string small = pattern_bytes(700, 2);
    ASSERT_TRUE(tool.put("::/BIG.DAT", big));
    ASSERT_TRUE(tool.put("::/SMALL.DAT", small));
    OpenImage image(tool.bytes());
    ASSERT_EQ(image.opened, fat::OK);
    EXPECT_EQ(image.volume.geometry.fat_bits, 16);
    long result = 0;
    EXPECT_EQ(read_all(image.volume, "\\BIG.DAT", &result), big);
    EXPECT_EQ(result, 300000);
    EXPECT_EQ(read_all(image.volume, "SMALL.DAT", &result), small);
    long clusters = image.volume.geometry.cluster_count;
    long used =
        (300000 + image.volume.geometry.cluster_bytes - 1) / image.volume.geometry.cluster_bytes +
        (700 + image.volume.geometry.cluster_bytes - 1) / image.volume.geometry.cluster_bytes;
    EXPECT_EQ(fat::free_clusters(image.volume), clusters - used);
}

TEST(FatImage, ReadsFromAnyOffsetInPiecesAcrossClusters) {
    if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
    ToolImage tool;
    ASSERT_TRUE(tool.format("-F 12", 1440));
    std::string data = pattern_bytes(5000, 3);
    ASSERT_TRUE(tool.put("::/DATA.BIN", data));
    OpenImage image(tool.bytes());
    fat::Entry entry;
    ASSERT_EQ(fat::find_entry(image.volume, "\\DATA.BIN", entry), fat::OK);
    const unsigned long pieces[] = {1, 7, 511, 512, 513, 1500};
    for (unsigned long piece : pieces) {
        std::string got;
        std::vector<char> buffer(piece);
        for (uint32_t offset = 0;;) {
            long n = fat::read_file(image.volume, entry, offset, buffer.data(), piece);
            ASSERT_GE(n, 0) << "piece " << piece << " offset " << offset;
            if (n == 0) break;
            got.append(buffer.data(), static_cast<size_t>(n));
            offset += static_cast<uint32_t>(n);
        }
        EXPECT_EQ(got, data) << "piece " << piece;
    }
    char byte = 0;
    EXPECT_EQ(fat::read_file(image.volume, entry, 4999, &byte, 10), 1);
    EXPECT_EQ(byte, data[4999]);
    EXPECT_EQ(fat::read_file(image.volume, entry, 5000, &byte, 1), 0);
    EXPECT_EQ(fat::read_file(image.volume, entry, 900000, &byte, 1), 0);
}

struct AttributeCase {
    const char* name;
    const char* mattrib;  // nullptr: none set
    uint8_t expected;
};

TEST(FatImage, AttributesAsStored) {
    if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
    ToolImage tool;
    ASSERT_TRUE(tool.format("-F 12", 1440));
    const AttributeCase cases[] = {
        {"PLAIN.TXT", "-a", 0},
        {"ARCHIVE.TXT", nullptr, fat::ATTR_ARCHIVE},
        {"HIDDEN.SYS", "-a +h", fat::ATTR_HIDDEN},
        {"SYSTEM.SYS", "-a +s", fat::ATTR_SYSTEM},
        {"READONLY.TXT", "-a +r", fat::ATTR_READ_ONLY},
        {"ALL.SYS", "+r +h +s",
         fat::ATTR_READ_ONLY | fat::ATTR_HIDDEN | fat::ATTR_SYSTEM | fat::ATTR_ARCHIVE},
    };
    for (const AttributeCase& c : cases) {
        ASSERT_TRUE(tool.put(std::string("::/") + c.name, c.name));
        if (c.mattrib != nullptr) {
            ASSERT_TRUE(image_attrib(tool.path(), c.mattrib, std::string("::/") + c.name));
        }
    }
    ASSERT_TRUE(tool.mtool("mmd", {"::/FOLDER"}));
    OpenImage image(tool.bytes());
    std::vector<fat::Entry> entries = list(image.volume, fat::ROOT);
    ASSERT_EQ(entries.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_STREQ(entries[i].name, cases[i].name);
        EXPECT_EQ(entries[i].attributes, cases[i].expected) << cases[i].name;
        long result = 0;
        EXPECT_EQ(read_all(image.volume, cases[i].name, &result), cases[i].name);
    }
    EXPECT_STREQ(entries.back().name, "FOLDER");
    EXPECT_EQ(entries.back().attributes & fat::ATTR_DIRECTORY, fat::ATTR_DIRECTORY);
    EXPECT_EQ(entries.back().size, 0u);
}

TEST(FatImage, TimesAndDatesAsStored) {
    if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
    ToolImage tool;
    ASSERT_TRUE(tool.format("-F 12", 1440));
    ASSERT_TRUE(tool.put("::/OLD.DAT", "a", "1994-03-15 13:45:22"));
    ASSERT_TRUE(tool.put("::/NEW.DAT", "b", "2031-12-31 23:59:58"));
    ASSERT_TRUE(tool.put("::/EPOCH.DAT", "c", "1980-01-01 00:00:00"));
    OpenImage image(tool.bytes());
    std::vector<fat::Entry> entries = list(image.volume, fat::ROOT);
    ASSERT_EQ(names(entries), (Names{"OLD.DAT", "NEW.DAT", "EPOCH.DAT"}));
    EXPECT_EQ(entries[0].date, (14 << 9) | (3 << 5) | 15);
    EXPECT_EQ(entries[0].time, (13 << 11) | (45 << 5) | 11);
    EXPECT_EQ(entries[1].date, (51 << 9) | (12 << 5) | 31);
    EXPECT_EQ(entries[1].time, (23 << 11) | (59 << 5) | 29);
    EXPECT_EQ(entries[2].date, (0 << 9) | (1 << 5) | 1);
    EXPECT_EQ(entries[2].time, 0);
}

TEST(FatImage, SubdirectoriesAndPathsInEitherCase) {
    if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
    ToolImage tool;
    ASSERT_TRUE(tool.format("-F 12", 1440));
    ASSERT_TRUE(tool.mtool("mmd", {"::/QV", "::/QV/DATA"}));
    ASSERT_TRUE(tool.put("::/QV/DESIGN.PAR", "design"));
    ASSERT_TRUE(tool.put("::/QV/DATA/PMATRIAL.DAT", "materials"));
    OpenImage image(tool.bytes());
    long result = 0;
    EXPECT_EQ(read_all(image.volume, "\\QV\\DESIGN.PAR", &result), "design");
    EXPECT_EQ(read_all(image.volume, "qv\\data\\pmatrial.dat", &result), "materials");
    EXPECT_EQ(read_all(image.volume, "/Qv/Data/PMatrial.Dat", &result), "materials");
    fat::Entry qv;
    ASSERT_EQ(fat::find_entry(image.volume, "\\QV", qv), fat::OK);
    EXPECT_EQ(qv.attributes & fat::ATTR_DIRECTORY, fat::ATTR_DIRECTORY);
    EXPECT_GE(qv.first_cluster, 2u);
    // "." and ".." are not listed.
    EXPECT_EQ(names(list(image.volume, qv.first_cluster)), (Names{"DATA", "DESIGN.PAR"}));
    fat::Entry root;
    ASSERT_EQ(fat::find_entry(image.volume, "\\", root), fat::OK);
    EXPECT_EQ(root.first_cluster, fat::ROOT);
    EXPECT_EQ(root.attributes, fat::ATTR_DIRECTORY);
    fat::Entry entry;
    EXPECT_EQ(fat::find_entry(image.volume, "\\QV\\NONE.PAR", entry), fat::NOT_FOUND);
    EXPECT_EQ(fat::find_entry(image.volume, "\\NONE\\DESIGN.PAR", entry), fat::PATH_NOT_FOUND);
    EXPECT_EQ(fat::find_entry(image.volume, "\\QV\\DESIGN.PAR\\X", entry), fat::PATH_NOT_FOUND);
    EXPECT_EQ(fat::find_entry(image.volume, "\\QV\\DESIGN.PA", entry), fat::NOT_FOUND);
    EXPECT_EQ(fat::read_file(image.volume, qv, 0, &entry, 1), fat::NOT_A_FILE);
}

TEST(FatImage, DirectoryOverSeveralClustersKeepsItsOrder) {
    if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
    ToolImage tool;
    ASSERT_TRUE(tool.format("-F 12", 1440));
    ASSERT_TRUE(tool.mtool("mmd", {"::/MANY"}));
    // 16 entries a 512-byte cluster: 40 files and the dot entries take 3 clusters.
    Names expected;
    std::vector<std::string> hosts;
    for (int i = 0; i < 40; ++i) {
        std::string name = "F" + std::to_string(39 - i) + ".TXT";  // not in sorted order
        expected.push_back(name);
        hosts.push_back(tool.host_file(name, name));
    }
    hosts.push_back("::/MANY");
    ASSERT_TRUE(tool.mtool("mcopy", hosts));
    OpenImage image(tool.bytes());
    fat::Entry many;
    ASSERT_EQ(fat::find_entry(image.volume, "\\MANY", many), fat::OK);
    int result = 1;
    std::vector<fat::Entry> entries = list(image.volume, many.first_cluster, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(names(entries), expected);
    for (size_t i = 1; i < entries.size(); ++i) EXPECT_GT(entries[i].slot, entries[i - 1].slot);
    long got = 0;
    EXPECT_EQ(read_all(image.volume, "\\MANY\\F0.TXT", &got), "F0.TXT");
}

TEST(FatImage, LongNamesShowTheirShortAlias) {
    if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
    ToolImage tool;
    ASSERT_TRUE(tool.format("-F 12", 1440));
    std::string host = tool.host_file("A long file name.txt", "long");
    ASSERT_TRUE(tool.mtool("mcopy", {host, "::/"}));
    ASSERT_TRUE(tool.put("::/SHORT.TXT", "short"));
    std::vector<uint8_t> bytes = tool.bytes();
    OpenImage image(bytes);
    // The image does hold long-name entries (attribute 0x0F) in its root.
    bool long_entries = false;
    const fat::Geometry& g = image.volume.geometry;
    for (uint32_t slot = 0; slot < 8; ++slot)
        long_entries |= bytes[g.root_offset + slot * 32 + 11] == fat::ATTR_LONG_NAME;
    ASSERT_TRUE(long_entries);
    EXPECT_EQ(names(list(image.volume, fat::ROOT)), (Names{"ALONGF~1.TXT", "SHORT.TXT"}));
    long result = 0;
    EXPECT_EQ(read_all(image.volume, "\\alongf~1.txt", &result), "long");
}

TEST(FatImage, DeletedEntriesAreNotShown) {
    if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
    ToolImage tool;
    ASSERT_TRUE(tool.format("-F 12", 1440));
    ASSERT_TRUE(tool.put("::/KEEP1.TXT", "one"));
    ASSERT_TRUE(tool.put("::/GONE.TXT", "gone"));
    ASSERT_TRUE(tool.put("::/KEEP2.TXT", "two"));
    ASSERT_TRUE(tool.mtool("mdel", {"::/GONE.TXT"}));
    OpenImage image(tool.bytes());
    std::vector<fat::Entry> entries = list(image.volume, fat::ROOT);
    EXPECT_EQ(names(entries), (Names{"KEEP1.TXT", "KEEP2.TXT"}));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].slot, 2u);  // the deleted slot stays in between
    fat::Entry entry;
    EXPECT_EQ(fat::find_entry(image.volume, "\\GONE.TXT", entry), fat::NOT_FOUND);
    EXPECT_EQ(fat::free_clusters(image.volume), 2847 - 2);
}

TEST(FatImage, LabelSetLaterIsNotListed) {
    if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
    ToolImage tool;
    ASSERT_TRUE(tool.format("-F 12", 1440));
    ASSERT_TRUE(tool.put("::/FIRST.TXT", "1"));
    ASSERT_TRUE(tool.mtool("mlabel", {"::DISK2"}));
    ASSERT_TRUE(tool.put("::/SECOND.TXT", "2"));
    OpenImage image(tool.bytes());
    EXPECT_EQ(names(list(image.volume, fat::ROOT)), (Names{"FIRST.TXT", "SECOND.TXT"}));
    char label[12];
    EXPECT_EQ(fat::volume_label(image.volume, label), 1);
    EXPECT_STREQ(label, "DISK2");
}

TEST(FatImage, FullFloppyHasNoFreeClustersAndReadsBack) {
    if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
    ToolImage tool;
    ASSERT_TRUE(tool.format("-F 12", 1440));
    std::string first = pattern_bytes(1000, 4);
    ASSERT_TRUE(tool.put("::/FIRST.DAT", first));
    // The rest of the disk in one file: every cluster but FIRST.DAT's two.
    std::string rest = pattern_bytes(2845u * 512u, 5);
    ASSERT_TRUE(tool.put("::/REST.DAT", rest));
    OpenImage image(tool.bytes());
    EXPECT_EQ(fat::free_clusters(image.volume), 0);
    long result = 0;
    EXPECT_EQ(read_all(image.volume, "\\REST.DAT", &result), rest);
    EXPECT_EQ(result, 2845 * 512);
    EXPECT_EQ(read_all(image.volume, "\\FIRST.DAT", &result), first);
}

TEST(FatImage, ZeroByteFileReadsNothing) {
    if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
    ToolImage tool;
    ASSERT_TRUE(tool.format("-F 12", 1440));
    ASSERT_TRUE(tool.put("::/EMPTY.TXT", ""));
    OpenImage image(tool.bytes());
    fat::Entry entry;
    ASSERT_EQ(fat::find_entry(image.volume, "EMPTY.TXT", entry), fat::OK);
    EXPECT_EQ(entry.size, 0u);
    EXPECT_EQ(entry.first_cluster, 0u);
    char byte = 'x';
    EXPECT_EQ(fat::read_file(image.volume, entry, 0, &byte, 1), 0);
}

}  // namespace
