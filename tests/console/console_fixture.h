// A platform of test backends for the console routines: the in-memory
// screen, an arena heap, a scripted mouse driver and the fake host; the
// console library's globals at their first values around every case.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include "console/console_globals.h"
#include "console/input.h"
#include "tests/support/gtest/platform_test.h"

class ConsoleFixture : public PlatformTest {
  protected:
    static constexpr size_t ARENA_BYTES = 64 * 1024;
    static constexpr size_t OVERFLOW_BYTES = 4 * 1024;

    ConsoleFixture() : PlatformTest(TestPlatformOptions().with_heap(ARENA_BYTES, OVERFLOW_BYTES)) {}
    void SetUp() override {
        PlatformTest::SetUp();
        reset_console_globals();
    }
    void TearDown() override { reset_console_globals(); }
    // Puts the scripted driver behind the mouse calls and marks it present.
    void attach_mouse() {
        test_platform_.attach_mouse();
        mouse_present = 1;
    }

    con::MemoryConsole& console_ = test_platform_.console;
    heap::ArenaHeap& heap_ = *test_platform_.heap;
    mouse::ScriptedMouse& mouse_ = test_platform_.mouse;
    host::FakeHost& host_ = test_platform_.host;
    Platform& platform_ = test_platform_.platform;
};
