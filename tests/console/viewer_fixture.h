// The viewer's test platform: drive C: on a temporary directory (the
// current directory is its root), an in-memory screen that can look at the
// disk when the first key is read, an arena heap and a scripted mouse.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/input.h"
#include "platform/core/arena_heap.h"
#include "tests/support/memory_console.h"
#include "tests/support/scripted_mouse.h"
#include "tests/support/test_platform.h"

class HookedConsole : public con::MemoryConsole {
  public:
    // Runs once, just before the first key is read.
    std::function<void()> on_first_read;
    int read_key() override {
        if (on_first_read) {
            std::function<void()> hook = std::move(on_first_read);
            on_first_read = nullptr;
            hook();
        }
        return MemoryConsole::read_key();
    }
};

class ViewerFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        drive_c_ = test_platform_.map_drive('C');
        ASSERT_NE(test_platform_.drives(), nullptr) << test_platform_.problem();
        platform_.console = &console_;
        platform_.heap = &heap_;
        platform_.mouse = nullptr;
        mouse_present = 0;
        motion_axes = 0;
        mouse_result = MouseResult{0, 0, 0, 0};
    }
    void TearDown() override {
        mouse_present = 0;
        motion_axes = 0;
    }
    void attach_mouse() {
        platform_.mouse = &mouse_;
        mouse_present = 1;
    }
    void put_file(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(write_file(drive_c_ + "/" + name, bytes)) << name;
    }
    std::string file_bytes(const std::string& name) const {
        return read_file(drive_c_ + "/" + name);
    }
    bool file_exists(const std::string& name) const { return host_exists(drive_c_ + "/" + name); }
    void make_dir(const std::string& name) { ASSERT_TRUE(make_host_dir(drive_c_ + "/" + name)); }

    TestPlatform test_platform_;
    Platform& platform_ = test_platform_.platform;
    std::string drive_c_;
    HookedConsole console_;
    heap::ArenaHeap heap_{64 * 1024};
    mouse::ScriptedMouse mouse_;
};
