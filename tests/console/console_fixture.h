// A platform of test backends for the console routines: the in-memory
// screen, an arena heap, a scripted mouse driver and the fake host.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "console/input.h"
#include "platform/core/arena_heap.h"
#include "tests/support/fake_host.h"
#include "tests/support/memory_console.h"
#include "platform/api/platform.h"
#include "tests/support/scripted_mouse.h"

class ConsoleFixture : public ::testing::Test {
  protected:
    static constexpr size_t ARENA_BYTES = 64 * 1024;
    static constexpr size_t OVERFLOW_BYTES = 4 * 1024;

    void SetUp() override {
        platform_.console = &console_;
        platform_.heap = &heap_;
        platform_.host = &host_;
        scoped_ = std::make_unique<ScopedPlatform>(&platform_);
        mouse_present = 0;
        motion_axes = 0;
        mouse_result = MouseResult{0, 0, 0, 0};
    }
    void TearDown() override {
        scoped_.reset();
        mouse_present = 0;
        motion_axes = 0;
    }
    // Puts the scripted driver behind the mouse calls and marks it present.
    void attach_mouse() {
        platform_.mouse = &mouse_;
        mouse_present = 1;
    }

    con::MemoryConsole console_;
    heap::ArenaHeap heap_{ARENA_BYTES, OVERFLOW_BYTES};
    mouse::ScriptedMouse mouse_;
    host::FakeHost host_;
    Platform platform_;
    std::unique_ptr<ScopedPlatform> scoped_;
};
