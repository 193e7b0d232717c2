// Damage in a disk image stays where it is: an image cut short reads
// wherever its clusters are there; a directory whose chain loops, or an
// entry that leads back at its own directory or its parent, is a read error
// for that entry alone, and its siblings and the sound files below read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clib/dos_calls.h"
#include "platform/core/fat_image.h"
#include "tests/support/dos_files.h"
#include "tests/support/fat_images.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_platform.h"

namespace {

// The names a search finds and how it ended.
std::string search(const std::string& spec) {
    std::string out;
    dos::FindBlock block;
    int r = dos_find_first(spec.c_str(), dos::ATTR_ALL, &block);
    for (; r == 0; r = dos_find_next(&block)) out += std::string(block.name) + " ";
    return out + "end " + std::to_string(r);
}

class DrivesImageDamage : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
        scratch_ = p_.root + "/scratch";
        ASSERT_TRUE(make_host_dir(scratch_));
        image_ = p_.root + "/disk.img";
    }
    void map() {
        p_.map_drive_to('A', image_);
        ASSERT_NE(p_.drives(), nullptr) << p_.problem();
    }
    TestPlatform p_;
    std::string scratch_;
    std::string image_;
};

TEST_F(DrivesImageDamage, ACutImageReadsWhereItsClustersAreThere) {
    const std::string first = "first", inner(3000, 'i'), last(6000, 'l');
    struct Cut {
        const char* what;
        bool last_reads;
        bool any_reads;
    };
    const Cut cuts[] = {
        {"512 bytes of free space", true, true},
        {"inside the last file", false, true},
        {"inside the root directory", false, false},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        ASSERT_TRUE(make_fat_image(image_, 1440, 12, 0x0C070C07));
        auto put = [&](const std::string& to, const std::string& bytes) {
            ASSERT_TRUE(write_file(scratch_ + "/upload", bytes));
            ASSERT_TRUE(image_put(image_, scratch_ + "/upload", "::" + to));
        };
        put("FIRST.TXT", first);
        ASSERT_TRUE(image_mkdir(image_, "::SUB"));
        put("SUB/INNER.DAT", inner);
        put("LAST.DAT", last);  // the highest clusters in use
        long size = 1474560 - 512;
        if (!cut.last_reads) {
            long last_cluster = image_first_cluster(image_, "LAST.DAT");
            size = image_cluster_offset(image_, static_cast<uint32_t>(last_cluster)) + 3000;
        }
        if (!cut.any_reads) size = 19 * 512 + 100;  // boot sector, two FATs, a bit of the root
        ASSERT_EQ(::truncate(image_.c_str(), size), 0);
        map();
        if (!cut.any_reads) {
            // No part of the disk can be trusted: a read error, never "not found".
            EXPECT_EQ(read_dos_file("A:\\FIRST.TXT"), "<error -30>");
            EXPECT_EQ(search("A:\\*.*"), "end -30");
            continue;
        }
        EXPECT_EQ(read_dos_file("A:\\FIRST.TXT"), first);
        EXPECT_EQ(read_dos_file("A:\\SUB\\INNER.DAT"), inner);
        EXPECT_EQ(search("A:\\*.*"), "FIRST.TXT SUB LAST.DAT end -18");
        EXPECT_EQ(read_dos_file("A:\\LAST.DAT"), cut.last_reads ? last : "<error -30>");
        // The part of the last file that is there reads.
        int handle = dos_open("A:\\LAST.DAT", dos::OPEN_READ);
        ASSERT_GE(handle, 0);
        char piece[1024];
        EXPECT_EQ(dos_read(handle, piece, sizeof piece), 1024);
        dos_close(handle);
        dos::FreeSpace space;
        EXPECT_EQ(dos_free_space(0, &space), 0);
    }
}

TEST_F(DrivesImageDamage, ALoopIsAReadErrorForItsEntryAlone) {
    ASSERT_TRUE(make_looping_image(image_, scratch_));
    map();
    // The sound entries beside and below the damage.
    EXPECT_EQ(read_dos_file("A:\\SIB.TXT"), "sibling");
    EXPECT_EQ(read_dos_file("A:\\SUB\\INNER.TXT"), "inner");
    EXPECT_EQ(read_dos_file("A:\\SUB\\DEEP\\FILE.TXT"), "deep");
    EXPECT_EQ(search("A:\\SUB\\*.*"), ". .. INNER.TXT LOOP DEEP end -18");
    EXPECT_EQ(search("A:\\SUB\\DEEP\\*.*"), ". .. FILE.TXT BACK end -18");
    // The entries that lead back: a read error, not "not found".
    EXPECT_EQ(search("A:\\SUB\\LOOP\\*.*"), "end -30");
    EXPECT_EQ(read_dos_file("A:\\SUB\\LOOP\\INNER.TXT"), "<error -30>");
    EXPECT_EQ(search("A:\\SUB\\DEEP\\BACK\\*.*"), "end -30");
    EXPECT_EQ(read_dos_file("A:\\SUB\\DEEP\\BACK\\INNER.TXT"), "<error -30>");
    // A directory whose chain loops: every entry before the loop reads, and
    // its search ends with the read error.
    std::string expected = ". .. ";
    for (int k = 1; k <= 30; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.TXT", k);
        expected += std::string(name) + " ";
        EXPECT_EQ(read_dos_file(std::string("A:\\SUB2\\") + name), "file " + std::to_string(k));
    }
    EXPECT_EQ(search("A:\\SUB2\\*.*"), expected + "end -30");
    EXPECT_EQ(read_dos_file("A:\\SUB2\\NOSUCH.TXT"), "<error -30>");  // it may lie past the loop
    EXPECT_EQ(read_dos_file("A:\\BAD.TXT"), "<error -30>");
}

TEST_F(DrivesImageDamage, ACutBlockDeviceReadsAsTheCutImage) {
    ASSERT_TRUE(make_looping_image(image_, scratch_));
    LoopDevice loop(image_, true, scratch_ + "/device");
    if (loop.device().empty()) GTEST_SKIP() << loop.why_not();
    const std::string& device = loop.device();
    p_.map_drive_to('A', device);
    ASSERT_NE(p_.drives(), nullptr) << p_.problem();
    EXPECT_EQ(read_dos_file("A:\\SUB\\DEEP\\FILE.TXT"), "deep");
    EXPECT_EQ(read_dos_file("A:\\SUB\\LOOP\\INNER.TXT"), "<error -30>");
    EXPECT_EQ(read_dos_file("A:\\SUB2\\F20.TXT"), "file 20");
}

}  // namespace
