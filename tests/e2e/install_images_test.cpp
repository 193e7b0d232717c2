// End-to-end installations from disk images: every sample edition from a
// drive whose changer holds floppy images (made from the sample disk
// folders with mkfs.fat and mcopy), and one from a list that mixes images,
// folders and a pattern. The disks' batch programs run through the
// command processor, as in the installations from folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/sample_editions_fixture.h"
#include "tests/support/fat_images.h"
#include "tests/support/gtest/platform_test.h"
#include "tests/support/sample_distribution.h"

namespace fs = std::filesystem;

namespace {

const char FINISHED[] = "\n\nFinished... PLEASE READ THE MANUAL\n";

using sample_editions::COMMON_FILES;
using sample_editions::EditionCase;

class InstallImages : public TempDirTest {
  protected:
    InstallImages() : TempDirTest("install_images") {}
    void SetUp() override {
        if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
        TempDirTest::SetUp();
        if (HasFatalFailure()) return;
        target_ = root_ + "/c";
    }

    // The sample set in folders, and an image of each disk folder beside
    // it in images/ (disk1.img, ...; the mouse diskette mouse.img).
    void build(const sample::Distribution& distribution) {
        fs::remove_all(root_ + "/dist");
        fs::remove_all(root_ + "/images");
        fs::create_directories(root_ + "/images");
        std::string error;
        ASSERT_TRUE(
            sample::build_sample_distribution(root_ + "/dist", distribution, &disks_, &error))
            << error;
        images_.clear();
        for (size_t k = 0; k < disks_.disks.size(); ++k) {
            images_.push_back(root_ + "/images/disk" + std::to_string(k + 1) + ".img");
            ASSERT_TRUE(folder_to_image(disks_.disks[k], images_.back(),
                                        0x10000000u + static_cast<uint32_t>(k)));
        }
        mouse_image_ = root_ + "/images/mouse.img";
        ASSERT_TRUE(folder_to_image(disks_.mouse_disk, mouse_image_, 0x2000000F));
    }

    CapturedRun install(const std::string& drive_a, const std::string& keys) {
        fs::remove_all(target_);
        fs::create_directories(target_);
        // The disks' batch programs run in the installer's own command processor.
        std::vector<std::string> env = {"DOS_DRIVE_C=" + target_, "DOS_DRIVE_A=" + drive_a,
                                        "PATH=/usr/bin:/bin"};
        return run_program_capture(INSTALL_PATH, {}, env, keys, target_, 120);
    }

    void expect_installed(const CapturedRun& result, const EditionCase& one) {
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(result.err, "");
        ASSERT_GE(result.out.size(), sizeof FINISHED - 1);
        EXPECT_EQ(result.out.substr(result.out.size() - (sizeof FINISHED - 1)), FINISHED);
        EXPECT_EQ(result.out.find("The wrong disk"), std::string::npos);
        const std::string dir = target_ + "/" + one.directory;
        EXPECT_EQ(read_file(target_ + "/MOUSE.COM"), "mouse driver\r\n");
        for (const char* file : COMMON_FILES) EXPECT_TRUE(host_exists(dir + "/" + file)) << file;
        EXPECT_TRUE(host_exists(dir + "/" + sample::edition_key_file(one.distribution.edition)));
        EXPECT_FALSE(host_exists(dir + "/DISKLIST"));
        EXPECT_EQ(host_exists(dir + "/PANEL.EXE"), one.panel);
        const std::string unit = one.metric ? "METRIC" : "INCH";
        EXPECT_EQ(read_file(dir + "/DOORS.PGR"), unit + " door graphics\r\n");
        EXPECT_EQ(read_file(dir + "/LIBRARY/CATALOG.LIB"), unit + " catalog\r\n");
        bool design = one.distribution.edition == sample::Edition::DESIGN;
        EXPECT_EQ(read_file(dir + "/LT.DAT"),
                  (design ? std::string("design") : unit) + " parameters\r\n");
    }

    std::string target_;
    sample::DiskSet disks_;
    std::vector<std::string> images_;
    std::string mouse_image_;
};

TEST_F(InstallImages, EveryEditionInstallsFromFloppyImages) {
    for (const EditionCase& one : sample_editions::EVERY_EDITION) {
        SCOPED_TRACE(one.title);
        build(one.distribution);
        std::string drive_a;
        for (const std::string& image : images_) drive_a += image + ":";
        drive_a += mouse_image_;
        expect_installed(install(drive_a, one.keys), one);
    }
}

TEST_F(InstallImages, AChangerOfImagesFoldersAndAPatternInstalls) {
    const EditionCase one = {
        "all-both", {sample::Edition::ALL, 24}, "Y1 1KITCHEN\rY0    ", "KITCHEN", false, true};
    build(one.distribution);
    ASSERT_GE(images_.size(), 3u);
    // Disk 1 an image, disk 2 a folder, the rest images by pattern (in
    // natural order), the mouse diskette a folder.
    std::string rest = root_ + "/rest";
    fs::create_directories(rest);
    for (size_t k = 2; k < images_.size(); ++k)
        fs::copy_file(images_[k], rest + "/disk" + std::to_string(k + 1) + ".img");
    std::string drive_a =
        images_[0] + ":" + disks_.disks[1] + ":" + rest + "/disk*.img:" + disks_.mouse_disk;
    expect_installed(install(drive_a, one.keys), one);
}

}  // namespace
