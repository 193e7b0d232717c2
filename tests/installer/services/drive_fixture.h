// Drive side of the services' tests: a distribution drive A: and a hard
// disk C: (the current drive, at its root) over temporary host
// directories, the installer globals reset, and host-side file helpers.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "installer/services/install_globals.h"
#include "tests/support/faulty_dos.h"
#include "platform/linux/host_drives.h"
#include "tests/installer/services/console_fixture.h"

namespace services_test {

class DriveTest : public ::testing::Test {
  protected:
    DriveTest() : scoped_(&platform_) {
        char pattern[] = "/tmp/services_test_XXXXXX";
        root_ = mkdtemp(pattern);
        std::filesystem::create_directories(dist());
        std::filesystem::create_directories(hard());
        platform_.console = &console;
        platform_.host = &host;
        con_set_input_end_exits();

        std::strcpy(source_drive, "A:");
        std::memset(disk_list, 0, sizeof disk_list);
        disk_count = 0;
        is_design_edition = 0;
        is_qv_edition = 0;
        copy_buffer = copy_area_;
    }
    ~DriveTest() override {
        copy_buffer = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Maps the drives (call after the host directories are in place when a
    // test needs several disks in A:).
    void SetUp() override { map_drives(dist()); }

    // Another drive beside A: and C: (takes effect at the next map_drives).
    void add_drive(char letter, const std::string& host_directory) {
        env_[std::string("DOS_DRIVE_") + letter] = host_directory;
    }
    void map_drives(const std::string& drive_a) {
        env_["DOS_DRIVE_A"] = drive_a;
        env_["DOS_DRIVE_C"] = hard();
        std::string problem;
        drives_ = dos::HostDrives::create(
            [this](const char* name) -> const char* {
                auto found = env_.find(name);
                return found == env_.end() ? nullptr : found->second.c_str();
            },
            hard().c_str(), &problem);
        ASSERT_TRUE(drives_) << problem;
        platform_.dos = drives_.get();
        platform_.host_paths = drives_.get();
    }

    std::string dist() const { return root_ + "/a"; }
    std::string hard() const { return root_ + "/c"; }
    std::string host_root() const { return root_; }
    dos::HostDrives& drives() { return *drives_; }
    // Puts a fault injector between the services and the drives.
    dos::FaultyDos& faults() {
        if (!faulty_) faulty_ = std::make_unique<dos::FaultyDos>(drives_.get());
        platform_.dos = faulty_.get();
        return *faulty_;
    }
    // Installs another layer in front of the drives (it must outlive its use).
    void use_layer(dos::DosApi* layer) { platform_.dos = layer; }
    // After host-side changes behind the layer's back.
    void forget_listings() { drives_->drop_caches(); }

  public:
    // Host-side files.
    static void put(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }
    static std::string get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }
    static void set_mtime(const std::string& path, int64_t seconds, long nanoseconds) {
        timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                             {static_cast<time_t>(seconds), nanoseconds}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }
    static timespec mtime(const std::string& path) {
        struct stat info {};
        if (stat(path.c_str(), &info) != 0) return timespec{-1, -1};
        return info.st_mtim;
    }

    TranscriptConsole console;
    host::FakeHost host;

  private:
    std::string root_;
    std::map<std::string, std::string> env_;
    std::unique_ptr<dos::HostDrives> drives_;
    std::unique_ptr<dos::FaultyDos> faulty_;
    Platform platform_;
    ScopedPlatform scoped_;
    char copy_area_[COPY_CHUNK] = {};
};

}  // namespace services_test
