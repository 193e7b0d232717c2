// Disk images as disks of a drive: what the image holds as DOS shows it
// (names, attributes and the search mask, times, sizes, the directory's own
// order, free space), FAT12 and FAT16, a full floppy, writes refused as on
// a write-protected floppy, damage as a read error, and files that are no
// disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/clib/dos_calls.h"
#include "platform/core/fat_image.h"
#include "tests/support/dos_files.h"
#include "tests/support/fat_images.h"
#include "tests/support/test_platform.h"

namespace {

// 2021-03-04 05:06:08 local time, as DOS keeps it.
constexpr uint16_t STAMP_TIME = (5 << 11) | (6 << 5) | (8 / 2);
constexpr uint16_t STAMP_DATE = ((2021 - 1980) << 9) | (3 << 5) | 4;

int64_t stamp_seconds() {
    std::tm local{};
    local.tm_year = 121;
    local.tm_mon = 2;
    local.tm_mday = 4;
    local.tm_hour = 5;
    local.tm_min = 6;
    local.tm_sec = 8;
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}

struct Found {
    std::string name;
    unsigned attribute;
    uint32_t size;
};

class DrivesImage : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
        platform_.map_drive('C');
        source_ = platform_.root + "/source";
        image_ = platform_.root + "/disk1.img";
    }

    // A host file with the bytes and the fixed time, copied into the image.
    void put(const std::string& to, const std::string& bytes) {
        std::string host = source_ + "/" + std::to_string(serial_++);
        ASSERT_TRUE(write_file_behind(host, bytes));
        ASSERT_TRUE(set_host_mtime(host, stamp_seconds(), 0));
        ASSERT_TRUE(image_put(image_, host, to)) << to;
    }
    void map_image() {
        platform_.map_drive_to('A', image_);
        ASSERT_NE(platform_.drives(), nullptr) << platform_.problem();
    }
    std::vector<Found> search(const char* spec, unsigned attributes) {
        std::vector<Found> found;
        dos::FindBlock block;
        for (int r = dos_find_first(spec, attributes, &block); r == 0; r = dos_find_next(&block))
            found.push_back({block.name, block.attribute, block.size});
        return found;
    }
    std::vector<std::string> names(const char* spec, unsigned attributes) {
        std::vector<std::string> out;
        for (const Found& f : search(spec, attributes)) out.push_back(f.name);
        return out;
    }
    std::string read(const char* path) { return read_dos_file(path); }

    TestPlatform platform_;
    std::string source_;
    std::string image_;
    int serial_ = 0;
};

// A floppy with hidden, system and read-only files and a subdirectory,
// written in an order that is not the sorted one.
class DrivesImageFloppy : public DrivesImage {
  protected:
    void SetUp() override {
        DrivesImage::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(make_fat_image(image_, 1440, 12, 0x1234ABCD));
        put("::ZETA.TXT", "zeta");
        put("::HIDDEN.DAT", "hidden");
        put("::ALPHA.TXT", "alpha text");
        put("::SYSTEM.BIN", "sys");
        put("::READONLY.PAR", "ro");
        ASSERT_TRUE(image_mkdir(image_, "::SUB"));
        put("::SUB/INNER.DAT", std::string(3000, 'i'));
        put("::MIDDLE.TXT", "m");
        ASSERT_TRUE(image_attrib(image_, "+h", "::HIDDEN.DAT"));
        ASSERT_TRUE(image_attrib(image_, "+s", "::SYSTEM.BIN"));
        ASSERT_TRUE(image_attrib(image_, "+r", "::READONLY.PAR"));
        map_image();
    }
};

TEST_F(DrivesImageFloppy, FilesReadAsTheImageHoldsThem) {
    EXPECT_EQ(read("A:\\ALPHA.TXT"), "alpha text");
    EXPECT_EQ(read("a:\\sub\\inner.dat"), std::string(3000, 'i'));
    EXPECT_EQ(read("A:\\HIDDEN.DAT"), "hidden");  // an open finds hidden files
    EXPECT_EQ(read("A:\\NOSUCH.TXT"), "<error -2>");
    EXPECT_EQ(read("A:\\NOSUCH\\X.TXT"), "<error -3>");
    ASSERT_EQ(dos_chdir("A:\\SUB"), 0);
    EXPECT_EQ(read("A:INNER.DAT").size(), 3000u);
}

TEST_F(DrivesImageFloppy, SearchesKeepTheDirectorysOrderAndTheMask) {
    struct Case {
        unsigned mask;
        std::vector<std::string> expected;
    } cases[] = {
        {0, {"ZETA.TXT", "ALPHA.TXT", "READONLY.PAR", "MIDDLE.TXT"}},
        {dos::ATTR_HIDDEN, {"ZETA.TXT", "HIDDEN.DAT", "ALPHA.TXT", "READONLY.PAR", "MIDDLE.TXT"}},
        {dos::ATTR_SYSTEM, {"ZETA.TXT", "ALPHA.TXT", "SYSTEM.BIN", "READONLY.PAR", "MIDDLE.TXT"}},
        {dos::ATTR_DIRECTORY, {"ZETA.TXT", "ALPHA.TXT", "READONLY.PAR", "SUB", "MIDDLE.TXT"}},
        {dos::ATTR_ALL,
         {"ZETA.TXT", "HIDDEN.DAT", "ALPHA.TXT", "SYSTEM.BIN", "READONLY.PAR", "SUB",
          "MIDDLE.TXT"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names("A:\\*.*", c.mask), c.expected) << "mask " << c.mask;
    EXPECT_EQ(names("A:\\*.TXT", 0),
              (std::vector<std::string>{"ZETA.TXT", "ALPHA.TXT", "MIDDLE.TXT"}));
    EXPECT_EQ(names("A:\\HIDDEN.DAT", 0), std::vector<std::string>{});
    EXPECT_EQ(names("A:\\SUB\\*.*", dos::ATTR_DIRECTORY),
              (std::vector<std::string>{".", "..", "INNER.DAT"}));
}

TEST_F(DrivesImageFloppy, SearchesReportTheEntriesAttributesSizesAndTimes) {
    std::vector<Found> found = search("A:\\*.*", dos::ATTR_ALL);
    ASSERT_EQ(found.size(), 7u);
    auto attribute_of = [&](const std::string& name) {
        for (const Found& f : found)
            if (f.name == name) return static_cast<int>(f.attribute);
        return -1;
    };
    EXPECT_EQ(attribute_of("HIDDEN.DAT") & 0x17, dos::ATTR_HIDDEN);
    EXPECT_EQ(attribute_of("SYSTEM.BIN") & 0x17, dos::ATTR_SYSTEM);
    EXPECT_EQ(attribute_of("READONLY.PAR") & 0x17, dos::ATTR_READ_ONLY);
    EXPECT_EQ(attribute_of("ALPHA.TXT") & 0x17, 0);
    EXPECT_EQ(attribute_of("SUB") & 0x17, dos::ATTR_DIRECTORY);
    dos::FindBlock block;
    ASSERT_EQ(dos_find_first("A:\\ALPHA.TXT", 0, &block), 0);
    // The find block is packed: its fields are read by value.
    uint32_t size = block.size;
    uint16_t stamp_time = block.time;
    uint16_t stamp_date = block.date;
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(stamp_time, STAMP_TIME);
    EXPECT_EQ(stamp_date, STAMP_DATE);
    int handle = dos_open("A:\\SUB\\INNER.DAT", dos::OPEN_READ);
    ASSERT_GE(handle, 0);
    dos::FileTime time{};
    ASSERT_EQ(dos_get_file_time(handle, &time), 0);
    EXPECT_EQ(time.seconds, stamp_seconds());
    EXPECT_EQ(dos_seek(handle, 0, dos::SEEK_FROM_END), 3000);
    dos_close(handle);
}

TEST_F(DrivesImageFloppy, EveryWriteFailsAsOnAWriteProtectedDisk) {
    EXPECT_EQ(dos_open("A:\\ALPHA.TXT", dos::OPEN_WRITE), dos::ERR_WRITE_PROTECTED);
    EXPECT_EQ(dos_open("A:\\ALPHA.TXT", dos::OPEN_READ_WRITE), dos::ERR_WRITE_PROTECTED);
    EXPECT_EQ(dos_create("A:\\NEW.TXT"), dos::ERR_WRITE_PROTECTED);
    EXPECT_EQ(dos_create("A:\\ALPHA.TXT"), dos::ERR_WRITE_PROTECTED);
    EXPECT_EQ(dos_remove("A:\\ZETA.TXT"), dos::ERR_WRITE_PROTECTED);
    EXPECT_EQ(dos_rename("A:\\ZETA.TXT", "A:\\OMEGA.TXT"), dos::ERR_WRITE_PROTECTED);
    EXPECT_EQ(dos_mkdir("A:\\NEWDIR"), dos::ERR_WRITE_PROTECTED);
    int handle = dos_open("A:\\ALPHA.TXT", dos::OPEN_READ);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(dos_write(handle, "x", 1), dos::ERR_WRITE_PROTECTED);
    EXPECT_EQ(dos_set_file_time(handle, {0, 0}), dos::ERR_WRITE_PROTECTED);
    dos_close(handle);
    EXPECT_EQ(read("A:\\ALPHA.TXT"), "alpha text");
    EXPECT_EQ(names("A:\\*.*", 0).size(), 4u);  // nothing came or went
}

TEST_F(DrivesImageFloppy, FreeSpaceIsTheImagesOwn) {
    dos::FreeSpace space{};
    ASSERT_EQ(dos_free_space(0, &space), 0);
    EXPECT_EQ(space.bytes_per_sector, 512);
    EXPECT_EQ(space.sectors_per_cluster, 1);
    EXPECT_EQ(space.total_clusters, 2847);
    // Six one-cluster files, the 3000-byte file's six clusters, the directory's one.
    EXPECT_EQ(space.available_clusters, 2847 - 6 - 6 - 1);
}

TEST_F(DrivesImage, AFullFloppyReadsToItsLastByte) {
    ASSERT_TRUE(make_fat_image(image_, 1440, 12, 1));
    std::string bytes;
    for (uint32_t k = 0; k < 2847u * 512u; ++k)
        bytes += static_cast<char>((k * 7 + k / 511) & 0xFF);
    put("::FULL.BIN", bytes);
    map_image();
    dos::FreeSpace space{};
    ASSERT_EQ(dos_free_space(0, &space), 0);
    EXPECT_EQ(space.available_clusters, 0);
    EXPECT_TRUE(read("A:\\FULL.BIN") == bytes);
}

TEST_F(DrivesImage, AFat16DiskReadsLikeAFloppy) {
    ASSERT_TRUE(make_fat_image(image_, 20 * 1024, 16, 2));
    ASSERT_TRUE(image_mkdir(image_, "::DATA"));
    std::string big(100000, 'b');
    for (size_t k = 0; k < big.size(); k += 997) big[k] = static_cast<char>('0' + k % 10);
    put("::DATA/BIG.DAT", big);
    put("::README.TXT", "fat16");
    map_image();
    EXPECT_EQ(read("A:\\DATA\\BIG.DAT"), big);
    EXPECT_EQ(names("A:\\*.*", dos::ATTR_DIRECTORY),
              (std::vector<std::string>{"DATA", "README.TXT"}));
    dos::FreeSpace space{};
    ASSERT_EQ(dos_free_space(0, &space), 0);
    EXPECT_GT(space.total_clusters, 4085);  // FAT16 sized
    EXPECT_LT(space.available_clusters, space.total_clusters);
}

// Patches the first FAT12 entry of a file's first cluster to point at
// itself: a chain that loops.
void loop_chain(const std::string& image, const char* name) {
    std::string bytes = read_file(image);
    fat::MemoryImage memory{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    auto volume = std::make_unique<fat::Volume>();
    ASSERT_EQ(fat::open_volume(*volume, fat::memory_source(memory)), fat::OK);
    fat::Entry entry;
    ASSERT_EQ(fat::find_entry(*volume, name, entry), fat::OK);
    uint32_t cluster = entry.first_cluster;
    size_t at = volume->geometry.fat_offset + cluster * 3 / 2;
    auto* b = reinterpret_cast<uint8_t*>(&bytes[at]);
    if (cluster % 2 == 0) {
        b[0] = static_cast<uint8_t>(cluster & 0xFF);
        b[1] = static_cast<uint8_t>((b[1] & 0xF0) | ((cluster >> 8) & 0x0F));
    } else {
        b[0] = static_cast<uint8_t>((b[0] & 0x0F) | ((cluster & 0x0F) << 4));
        b[1] = static_cast<uint8_t>(cluster >> 4);
    }
    std::ofstream(image, std::ios::binary | std::ios::trunc) << bytes;
}

// Points a root entry's first cluster past the end of the disk.
void point_outside(const std::string& image, const char* name) {
    std::string bytes = read_file(image);
    fat::MemoryImage memory{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    auto volume = std::make_unique<fat::Volume>();
    ASSERT_EQ(fat::open_volume(*volume, fat::memory_source(memory)), fat::OK);
    fat::Entry entry;
    ASSERT_EQ(fat::find_entry(*volume, name, entry), fat::OK);
    size_t at = volume->geometry.root_offset + entry.slot * 32u + 26u;
    uint32_t outside = volume->geometry.cluster_count + 100;
    bytes[at] = static_cast<char>(outside & 0xFF);
    bytes[at + 1] = static_cast<char>(outside >> 8);
    std::ofstream(image, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(DrivesImage, ADamagedChainIsAReadErrorAndTheRestStaysReadable) {
    ASSERT_TRUE(make_fat_image(image_, 1440, 12, 3));
    put("::BROKEN.DAT", std::string(2000, 'x'));
    put("::GOOD.DAT", "good");
    loop_chain(image_, "BROKEN.DAT");
    map_image();
    int handle = dos_open("A:\\BROKEN.DAT", dos::OPEN_READ);
    ASSERT_GE(handle, 0);
    char buffer[4096];
    EXPECT_EQ(dos_read(handle, buffer, sizeof buffer), dos::ERR_READ_FAULT);
    dos_close(handle);
    EXPECT_EQ(read("A:\\GOOD.DAT"), "good");
    EXPECT_EQ(names("A:\\*.*", 0), (std::vector<std::string>{"BROKEN.DAT", "GOOD.DAT"}));
}

TEST_F(DrivesImage, ADamagedDirectoryIsAReadErrorAndTheRestStaysReadable) {
    ASSERT_TRUE(make_fat_image(image_, 1440, 12, 5));
    ASSERT_TRUE(image_mkdir(image_, "::SUB"));
    put("::SUB/INNER.DAT", "inner");
    ASSERT_TRUE(image_mkdir(image_, "::OTHER"));
    put("::OTHER/FINE.DAT", "fine");
    put("::ROOT.DAT", "root");
    point_outside(image_, "SUB");
    map_image();
    dos::FindBlock block;
    EXPECT_EQ(dos_find_first("A:\\SUB\\*.*", 0, &block), dos::ERR_READ_FAULT);
    EXPECT_EQ(read("A:\\SUB\\INNER.DAT"), "<error -30>");
    EXPECT_EQ(dos_chdir("A:\\SUB"), 0);  // the entry itself is whole
    EXPECT_EQ(read("A:INNER.DAT"), "<error -30>");
    EXPECT_EQ(read("A:\\OTHER\\FINE.DAT"), "fine");
    EXPECT_EQ(read("A:\\ROOT.DAT"), "root");
    EXPECT_EQ(names("A:\\*.*", dos::ATTR_DIRECTORY),
              (std::vector<std::string>{"SUB", "OTHER", "ROOT.DAT"}));
}

TEST_F(DrivesImage, AFileThatHoldsNoDiskIsNoDisk) {
    ASSERT_TRUE(write_file_behind(image_, std::string(1474560, '\xF6')));
    platform_.map_drive_to('A', image_);
    ASSERT_NE(platform_.drives(), nullptr) << platform_.problem();
    EXPECT_FALSE(platform_.drives()->drive_exists(0));
    // In a changer's list the others stay.
    std::string folder = platform_.root + "/disk2";
    ASSERT_TRUE(write_file_behind(folder + "/KEY.DAT", "2"));
    platform_.map_drive_to('A', image_ + ":" + folder);
    ASSERT_NE(platform_.drives(), nullptr);
    EXPECT_EQ(read("A:\\KEY.DAT"), "2");
    EXPECT_EQ(platform_.drive_hooks.drive_root[0], folder);
}

TEST_F(DrivesImage, ADamagedBootSectorIsADiskThatCannotBeRead) {
    ASSERT_TRUE(make_fat_image(image_, 1440, 12, 4));
    put("::FILE.DAT", "f");
    std::string bytes = read_file(image_);
    bytes[19] = '\xFF';  // more sectors than the image holds
    bytes[20] = '\xFF';
    std::ofstream(image_, std::ios::binary | std::ios::trunc) << bytes;
    map_image();
    EXPECT_TRUE(platform_.drives()->drive_exists(0));
    EXPECT_EQ(read("A:\\FILE.DAT"), "<error -30>");
    dos::FindBlock block;
    EXPECT_EQ(dos_find_first("A:\\*.*", 0, &block), dos::ERR_READ_FAULT);
    EXPECT_EQ(dos_chdir("A:\\SUB"), dos::ERR_READ_FAULT);
    dos::FreeSpace space{};
    EXPECT_EQ(dos_free_space(0, &space), dos::ERR_READ_FAULT);
}

}  // namespace
