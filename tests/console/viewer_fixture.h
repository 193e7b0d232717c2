// The viewer's test platform: drive C: on a temporary directory (the
// current directory is its root), an in-memory screen (which can look at
// the disk when the first key is read), an arena heap and a scripted mouse; the
// console library's globals at their first values around every case.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/console_globals.h"
#include "console/input.h"
#include "tests/support/gtest/platform_test.h"

class ViewerFixture : public PlatformTest {
  protected:
    ViewerFixture() : PlatformTest(TestPlatformOptions().with_drives("C").with_heap(64 * 1024)) {}
    void SetUp() override {
        PlatformTest::SetUp();
        drive_c_ = test_platform_.drive('C');
        reset_console_globals();
    }
    void TearDown() override { reset_console_globals(); }
    void attach_mouse() {
        test_platform_.attach_mouse();
        mouse_present = 1;
    }
    void put_file(const std::string& name, const std::string& bytes) {
        put_host_file(drive_c_ + "/" + name, bytes);
    }
    std::string file_bytes(const std::string& name) const {
        return read_file(drive_c_ + "/" + name);
    }
    bool file_exists(const std::string& name) const { return host_exists(drive_c_ + "/" + name); }
    void make_dir(const std::string& name) { put_host_dir(drive_c_ + "/" + name); }

    con::MemoryConsole& console_ = test_platform_.console;
    Platform& platform_ = test_platform_.platform;
    heap::ArenaHeap& heap_ = *test_platform_.heap;
    mouse::ScriptedMouse& mouse_ = test_platform_.mouse;
    std::string drive_c_;
};
