// Drive side of the services' tests: a distribution drive A: and a hard
// disk C: (the current drive, at its root) over temporary host directories
// and a copy buffer for the copy routines.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "installer/services/install_globals.h"
#include "tests/installer/services/console_fixture.h"
#include "tests/support/faulty_dos.h"

namespace services_test {

class DriveTest : public ConsoleTest {
  protected:
    DriveTest()
        : ConsoleTest(TestPlatformOptions().with_drives("AC")),
          dist_(test_platform_.drive('A')),
          hard_(test_platform_.drive('C')) {
        copy_buffer = copy_area_;
    }
    ~DriveTest() override { copy_buffer = nullptr; }

    // Maps the drives (call after the host directories are in place when a
    // test needs several disks in A:).
    void SetUp() override {
        ConsoleTest::SetUp();
        map_drives(dist());
    }

    // Another drive beside A: and C: (takes effect at the next map_drives).
    void add_drive(char letter, const std::string& host_directory) {
        added_[letter] = host_directory;
    }
    void map_drives(const std::string& drive_a) {
        for (const auto& [letter, directory] : added_)
            test_platform_.map_drive_to(letter, directory);
        test_platform_.map_drive_to('A', drive_a);
        ASSERT_NE(test_platform_.drives(), nullptr) << test_platform_.problem();
    }

    std::string dist() const { return dist_; }
    std::string hard() const { return hard_; }
    std::string host_root() const { return test_platform_.root; }
    dos::HostDrives& drives() { return *test_platform_.drives(); }
    // Puts a fault injector between the services and the drives.
    dos::FaultyDos& faults() {
        if (!faulty_ || faulty_over_ != test_platform_.drives()) {
            faulty_ = std::make_unique<dos::FaultyDos>(test_platform_.drives());
            faulty_over_ = test_platform_.drives();
        }
        test_platform_.platform.dos = faulty_.get();
        return *faulty_;
    }
    // Installs another layer in front of the drives (it must outlive its use).
    void use_layer(dos::DosApi* layer) { test_platform_.platform.dos = layer; }
    // After host-side changes behind the layer's back.
    void forget_listings() { drives().drop_caches(); }

  private:
    std::string dist_;
    std::string hard_;
    std::map<char, std::string> added_;
    std::unique_ptr<dos::FaultyDos> faulty_;
    dos::HostDrives* faulty_over_ = nullptr;
    char copy_area_[COPY_CHUNK] = {};
};

}  // namespace services_test
