// The loop over disks 2 to N: prompts, recognition by key file, the order
// of the targets, blank entries, Esc, and the check of the update list.
#include "installer/services/disk_loop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/installer/services/drive_fixture.h"
#include "tests/support/fat_images.h"

namespace {

using services_test::DriveTest;

std::string prompt(int number) {
    return "\nPlease place DISK #" + std::to_string(number) +
           " in drive A: and press the space bar ";
}
const char PANEL_PROMPT[] =
    "\nPlease place Panel Optimization Disk in drive A: and press the space bar ";
const char WRONG_DISK[] = "\nThe wrong disk is in Drive A:\n";

// Count of non-overlapping occurrences.
size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Hides a key file from the first tries of the disk loop's test (a disk
// not yet in the drive).
class KeyFileHidingDos : public dos::ForwardingDos {
  public:
    KeyFileHidingDos(dos::DosApi* inner, const char* path, int tries)
        : dos::ForwardingDos(inner), path_(path), tries_(tries) {}
    int open(const char* path, int mode) override {
        if (tries_ > 0 && path_ == path) {
            --tries_;
            return dos::ERR_FILE_NOT_FOUND;
        }
        return dos::ForwardingDos::open(path, mode);
    }

  private:
    std::string path_;
    int tries_;
};

// Swaps the disk in the drive, behind the drive layer's back, when the
// loop has looked for the key file once and missed.
class SwapOnMissDos : public dos::ForwardingDos {
  public:
    SwapOnMissDos(dos::DosApi* inner, const char* path, std::function<void()> swap)
        : dos::ForwardingDos(inner), path_(path), swap_(std::move(swap)) {}
    int open(const char* path, int mode) override {
        int result = dos::ForwardingDos::open(path, mode);
        if (result < 0 && path_ == path && swap_) {
            swap_();
            swap_ = nullptr;
        }
        return result;
    }

  private:
    std::string path_;
    std::function<void()> swap_;
};

// A time put back as another program would: the drive layer is not told.
void set_time_behind(const std::string& path, int64_t seconds) {
    timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class DiskLoopTest : public DriveTest {
  protected:
    // The disks of a changer drive: disk k in host directory diskk/.
    std::string disk(int k) const { return host_root() + "/disk" + std::to_string(k); }
    void set_list(const std::vector<std::string>& entries) {
        std::memset(disk_list, 0, sizeof disk_list);
        for (size_t i = 0; i < entries.size(); ++i)
            std::strcpy(disk_list[i + 1], entries[i].c_str());
        disk_count = static_cast<int16_t>(entries.size());
    }
    // Maps A: to the disks given, in order, as one changer drive.
    void changer(const std::vector<int>& disks) {
        std::string value;
        for (int k : disks) value += (value.empty() ? "" : ":") + disk(k);
        map_drives(value);
    }
    void make_dirs(const std::vector<std::string>& below_c) {
        for (const std::string& d : below_c) put_host_dir(hard() + "/" + d);
    }
    // Where each "copying" line of a file goes, in order.
    std::vector<std::string> targets_of(const std::string& source) const {
        std::vector<std::string> targets;
        const std::string head = "\ncopying " + source + " to ";
        const std::string& out = console.transcript();
        for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
            size_t start = at + head.size();
            size_t end = out.find_first_of("\n<", start);
            targets.push_back(out.substr(start, end - start));
        }
        return targets;
    }
};

TEST_F(DiskLoopTest, EveryDiskGoesToTheUpdatesInOrderThenToTheNewDirectory) {
    put_host_file(disk(1) + "/ALL.PAR", "");
    put_host_file(disk(2) + "/D2.KEY", "");
    put_host_file(disk(2) + "/F2.DAT", "disk 2");
    put_host_file(disk(3) + "/GRAIN1.BIT", "");
    put_host_file(disk(3) + "/INCH/DOOR.GR", "inch");
    put_host_file(disk(3) + "/METRIC/DOOR.GR", "metric");
    put_host_file(disk(3) + "/3DOBJECT/LAMP.AGH", "lamp");
    put_host_file(disk(4) + "/PANEL.EXE", "panel");
    make_dirs({"OLD1/library", "OLD2/library", "NEW/library"});
    changer({1, 2, 3, 4});
    set_list({"ALL.PAR", "D2.KEY", "GRAIN1.BIT", "PANEL.EXE"});
    const UpdateEntry updates[] = {{"\\OLD1", 'E'}, {"\\OLD2", 'M'}};
    console.push_keys("   ");

    install_all_disks(1, updates, 2, "\\NEW", 0);

    const std::string& out = console.transcript();
    EXPECT_EQ(out.find("<CLS>" + prompt(2) + "<CLS>Working...\n"), 0u);
    EXPECT_NE(out.find("<CLS>" + prompt(3) + "<CLS>Working...\n"), std::string::npos);
    EXPECT_NE(out.find(std::string("<CLS>") + PANEL_PROMPT + "<CLS>Working...\n"),
              std::string::npos);
    EXPECT_EQ(out.find(prompt(4)), std::string::npos);
    EXPECT_EQ(out.find("DISK #1 "), std::string::npos);
    EXPECT_EQ(targets_of("A:F2.DAT"), (std::vector<std::string>{"\\OLD1", "\\OLD2", "\\NEW"}));
    EXPECT_EQ(targets_of("A:PANEL.EXE"), (std::vector<std::string>{"\\OLD1", "\\OLD2", "\\NEW"}));
    // The units of each target choose its graphics.
    EXPECT_EQ(read_file(hard() + "/OLD1/DOOR.GR"), "inch");
    EXPECT_EQ(read_file(hard() + "/OLD2/DOOR.GR"), "metric");
    EXPECT_EQ(read_file(hard() + "/NEW/DOOR.GR"), "inch");
    for (const char* target : {"OLD1", "OLD2", "NEW"}) {
        EXPECT_EQ(read_file(hard() + "/" + target + "/F2.DAT"), "disk 2") << target;
        EXPECT_EQ(read_file(hard() + "/" + target + "/3DOBJECT/LAMP.AGH"), "lamp") << target;
    }
    EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(DiskLoopTest, WithoutUpdatesEveryDiskGoesToTheNewDirectoryOnly) {
    put_host_file(disk(2) + "/D2.KEY", "");
    put_host_file(disk(2) + "/F2.DAT", "disk 2");
    make_dirs({"NEW", "OLD1"});
    changer({2});
    set_list({"ALL.PAR", "D2.KEY"});
    console.push_keys(" ");
    install_all_disks(1, nullptr, 0, "\\NEW", 1);
    EXPECT_EQ(targets_of("A:F2.DAT"), (std::vector<std::string>{"\\NEW"}));
    EXPECT_FALSE(host_exists(hard() + "/OLD1/F2.DAT"));
}

TEST_F(DiskLoopTest, WithoutANewDirectoryOnlyTheUpdatesGetTheDisks) {
    put_host_file(disk(2) + "/D2.KEY", "");
    make_dirs({"NEW", "OLD1"});
    changer({2});
    set_list({"ALL.PAR", "D2.KEY"});
    const UpdateEntry updates[] = {{"\\OLD1", 'M'}};
    console.push_keys(" ");
    install_all_disks(0, updates, 1, "\\NEW", 0);
    EXPECT_EQ(targets_of("A:D2.KEY"), (std::vector<std::string>{"\\OLD1"}));
}

TEST_F(DiskLoopTest, BlankEntriesAreSkippedAndLaterDisksKeepTheirNumbers) {
    put_host_file(disk(4) + "/D4.KEY", "");
    make_dirs({"NEW"});
    changer({4});
    set_list({"ALL.PAR", "", "", "D4.KEY", ""});
    console.push_keys(" ");
    install_all_disks(1, nullptr, 0, "\\NEW", 0);
    EXPECT_EQ(count_of(console.transcript(), "Please place"), 1u);
    EXPECT_EQ(console.transcript().find("<CLS>" + prompt(4)), 0u);
    EXPECT_TRUE(host_exists(hard() + "/NEW/D4.KEY"));
}

TEST_F(DiskLoopTest, AListOfOneDiskAsksForNothing) {
    set_list({"DESIGN.PAR"});
    install_all_disks(1, nullptr, 0, "\\NEW", 0);
    EXPECT_EQ(console.transcript(), "");
    EXPECT_EQ(console.keys_read(), 0);
}

TEST_F(DiskLoopTest, AWrongDiskRepeatsThePromptBelowTheMessage) {
    put_host_file(dist() + "/D2.KEY", "");
    make_dirs({"NEW"});
    forget_listings();
    set_list({"ALL.PAR", "D2.KEY"});
    // The key file is not found at the first two tries.
    KeyFileHidingDos layer(&drives(), "A:\\D2.KEY", 2);
    use_layer(&layer);
    console.push_keys("x\r ");
    install_all_disks(1, nullptr, 0, "\\NEW", 0);
    const std::string expected_start =
        "<CLS>" + prompt(2) + WRONG_DISK + prompt(2) + WRONG_DISK + prompt(2) + "<CLS>Working...\n";
    EXPECT_EQ(console.transcript().substr(0, expected_start.size()), expected_start);
}

TEST_F(DiskLoopTest, ADiskMissingFromTheChangerIsAskedForUntilEsc) {
    put_host_file(disk(2) + "/D2.KEY", "");
    put_host_file(disk(2) + "/F2.DAT", "");
    make_dirs({"NEW"});
    changer({2});
    set_list({"ALL.PAR", "D2.KEY", "D3.KEY"});
    console.push_keys("  a\x1b");
    EXPECT_EQ(exit_status_of([] { install_all_disks(1, nullptr, 0, "\\NEW", 0); }), 0);
    const std::string& out = console.transcript();
    const std::string tail = "<CLS>" + prompt(3) + WRONG_DISK + prompt(3) + WRONG_DISK + prompt(3);
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);  // nothing after Esc
    EXPECT_TRUE(host_exists(hard() + "/NEW/F2.DAT"));       // disk 2 stays installed
}

TEST_F(DiskLoopTest, EscAtThePromptEndsWithStatusZeroAndNoMessage) {
    put_host_file(dist() + "/D2.KEY", "");
    make_dirs({"NEW"});
    forget_listings();
    set_list({"ALL.PAR", "D2.KEY"});
    console.push_keys("\x1b");
    EXPECT_EQ(exit_status_of([] { install_all_disks(1, nullptr, 0, "\\NEW", 0); }), 0);
    EXPECT_EQ(console.transcript(), "<CLS>" + prompt(2));
    EXPECT_FALSE(host_exists(hard() + "/NEW/D2.KEY"));
}

TEST_F(DiskLoopTest, AnExtendedKeyAnswersOnePromptWhole) {
    put_host_file(dist() + "/D2.KEY", "");
    put_host_file(dist() + "/D3.KEY", "");
    make_dirs({"NEW"});
    forget_listings();
    set_list({"ALL.PAR", "D2.KEY", "D3.KEY"});
    console.push_extended(72);  // Up
    console.push_key('q');
    install_all_disks(1, nullptr, 0, "\\NEW", 0);
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_EQ(console.keys_read(), 3);
}

TEST_F(DiskLoopTest, AnUnknownUnitLetterIsAnAssertionFailure) {
    put_host_file(dist() + "/D2.KEY", "");
    make_dirs({"OLD1", "OLD2", "NEW"});
    forget_listings();
    set_list({"ALL.PAR", "D2.KEY"});
    const UpdateEntry updates[] = {{"\\OLD1", 'E'}, {"\\OLD2", 'e'}};
    console.push_keys(" ");
    EXPECT_EQ(exit_status_of([&] { install_all_disks(1, updates, 2, "\\NEW", 0); }), 3);
    EXPECT_EQ(console.error_output(),
              "Assertion failed: *ptr == 'E' || *ptr == 'M', file install, line 430\n"
              "Abnormal program termination\n");
    EXPECT_TRUE(host_exists(hard() + "/OLD1/D2.KEY"));
    EXPECT_FALSE(host_exists(hard() + "/OLD2/D2.KEY"));
    EXPECT_FALSE(host_exists(hard() + "/NEW/D2.KEY"));
}

}  // namespace

namespace {

// The wrong disk in A: (a folder whose time is put back after the swap, or
// an image replaced by another): after the swap the next key finds it.
class DiskLoopSwapTest : public DiskLoopTest {
  protected:
    void run_with_swap(std::function<void()> swap) {
        make_dirs({"NEW"});
        set_list({"ALL.PAR", "D2.KEY"});
        SwapOnMissDos layer(&drives(), "A:\\D2.KEY", std::move(swap));
        use_layer(&layer);
        console.push_keys("  ");
        install_all_disks(1, nullptr, 0, "\\NEW", 0);
        const std::string expected_start =
            "<CLS>" + prompt(2) + WRONG_DISK + prompt(2) + "<CLS>Working...\n";
        EXPECT_EQ(console.transcript().substr(0, expected_start.size()), expected_start);
        EXPECT_EQ(read_file(hard() + "/NEW/F2.DAT"), "disk 2");
        EXPECT_EQ(console.keys_left(), 0u);
    }
};

TEST_F(DiskLoopSwapTest, AFolderSwappedUnderTheSameTimeIsFoundAtTheNextKey) {
    const int64_t old_time = 1500000000;
    const std::string folder = host_root() + "/floppy";
    write_file_behind(folder + "/D1.KEY", "");
    set_time_behind(folder, old_time);
    map_drives(folder);
    run_with_swap([&] {
        std::remove((folder + "/D1.KEY").c_str());
        write_file_behind(folder + "/D2.KEY", "");
        write_file_behind(folder + "/F2.DAT", "disk 2");
        set_time_behind(folder, old_time);
    });
}

TEST_F(DiskLoopSwapTest, AnImageReplacedByTheRightOneIsFoundAtTheNextKey) {
    if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
    const std::string floppy = host_root() + "/floppy.img";
    const std::string right = host_root() + "/right.img";
    const std::string files = host_root() + "/files";
    write_file_behind(files + "/D1.KEY", "");
    write_file_behind(files + "/D2.KEY", "");
    write_file_behind(files + "/F2.DAT", "disk 2");
    ASSERT_TRUE(make_fat_image(floppy, 1440, 12, 0x1111));
    ASSERT_TRUE(image_put(floppy, files + "/D1.KEY", "::D1.KEY"));
    ASSERT_TRUE(make_fat_image(right, 1440, 12, 0x2222));
    ASSERT_TRUE(image_put(right, files + "/D2.KEY", "::D2.KEY"));
    ASSERT_TRUE(image_put(right, files + "/F2.DAT", "::F2.DAT"));
    map_drives(floppy);
    run_with_swap([&] { std::rename(right.c_str(), floppy.c_str()); });
}

}  // namespace
