// Files of a disk image opened through the disk: reads in mixed pieces
// after seeks from the start, the current position and the end, across
// the clusters of a fragmented file, with another file and the directory
// read between, give the file's bytes in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/image_disk.h"
#include "tests/support/fat_images.h"
#include "tests/support/host_files.h"

namespace {

using fat_test::add_root_file;
using fat_test::blank_floppy;
using fat_test::Bytes;
using fat_test::pattern_bytes;

struct Step {
    int origin;  // a SeekOrigin, or -1: no seek
    long offset;
    unsigned long count;  // then read this many
};

class ImageFileReads : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = make_temp_dir("image_file");
        ASSERT_FALSE(folder_.empty());
        Bytes b = blank_floppy();
        fat::Geometry g;
        ASSERT_EQ(fat::parse_boot_sector(b.data(), b.size(), b.size(), g), fat::OK);
        frag_ = pattern_bytes(10 * 512 - 37, 71);
        other_ = pattern_bytes(3 * 512, 72);
        add_root_file(b, g, 0, "FRAG    DAT", {30, 31, 9, 10, 11, 50, 49, 12, 13, 14}, frag_);
        add_root_file(b, g, 1, "OTHER   DAT", {32, 33, 15}, other_);
        std::string image(b.begin(), b.end());
        ASSERT_TRUE(write_file_behind(folder_ + "/disk.img", image));
        disk_ = dos::make_image_disk(folder_ + "/disk.img");
    }
    void TearDown() override { remove_host_tree(folder_); }

    std::unique_ptr<dos::DiskFile> open(const char* name) {
        std::unique_ptr<dos::DiskFile> file;
        EXPECT_EQ(disk_->open_file(disk_->root() + "/" + name, dos::OPEN_READ, &file), 0);
        return file;
    }

    std::string folder_;
    std::string frag_;
    std::string other_;
    std::unique_ptr<dos::Disk> disk_;
};

TEST_F(ImageFileReads, SeeksAndMixedPiecesGiveTheFilesBytes) {
    const long size = static_cast<long>(frag_.size());
    const Step steps[] = {
        {-1, 0, 100},
        {-1, 0, 412},                     // to the first cluster's end
        {-1, 0, 1},                       // the first byte of the next
        {-1, 0, 1500},                    // across the jump back to cluster 9
        {dos::SEEK_FROM_START, 10, 600},  // back into the first clusters
        {-1, 0, 4000},                    // on across every jump
        {dos::SEEK_FROM_CURRENT, -3000, 700},
        {dos::SEEK_FROM_END, -10, 100},  // the last bytes, then the end
        {-1, 0, 100},
        {dos::SEEK_FROM_END, 5, 100},  // past the end
        {dos::SEEK_FROM_START, 2559, 2},
        {dos::SEEK_FROM_START, 0, 65536},  // the whole file
    };
    std::unique_ptr<dos::DiskFile> file = open("FRAG.DAT");
    ASSERT_NE(file, nullptr);
    std::unique_ptr<dos::DiskFile> other = open("OTHER.DAT");
    ASSERT_NE(other, nullptr);
    long position = 0;
    long other_position = 0;
    std::vector<char> buffer(65536);
    for (const Step& step : steps) {
        SCOPED_TRACE("at " + std::to_string(position) + " seek " + std::to_string(step.origin) +
                     " " + std::to_string(step.offset) + " read " + std::to_string(step.count));
        if (step.origin >= 0) {
            long base = step.origin == dos::SEEK_FROM_START     ? 0
                        : step.origin == dos::SEEK_FROM_CURRENT ? position
                                                                : size;
            position = base + step.offset;
            ASSERT_EQ(file->seek(step.offset, step.origin), position);
        }
        long got = file->read_some(buffer.data(), step.count);
        long expected = std::max(0L, std::min(static_cast<long>(step.count), size - position));
        ASSERT_EQ(got, expected);
        EXPECT_TRUE(
            std::string(buffer.data(), static_cast<size_t>(got)) ==
            frag_.substr(static_cast<size_t>(std::min(position, size)), static_cast<size_t>(got)));
        position += got;
        // The other file and the listing between: each file keeps its place.
        got = other->read_some(buffer.data(), 300);
        long other_expected = std::min(300L, static_cast<long>(other_.size()) - other_position);
        ASSERT_EQ(got, other_expected);
        EXPECT_TRUE(std::string(buffer.data(), static_cast<size_t>(got)) ==
                    other_.substr(static_cast<size_t>(other_position), static_cast<size_t>(got)));
        other_position += got;
        dos::DirectoryRead listing;
        ASSERT_EQ(disk_->read_directory(disk_->root(), &listing, nullptr), 0);
        EXPECT_EQ(listing.entries.size(), 2u);
    }
    EXPECT_EQ(file->close(), 0);
    EXPECT_EQ(other->close(), 0);
}

}  // namespace
