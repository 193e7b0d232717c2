// Console side of the services' tests: the memory console (its transcript
// marks every clear screen) and a fake host; the installer's globals at
// their first values around every case.
#pragma once

#include <gtest/gtest.h>

#include "installer/services/install_globals.h"
#include "platform/clib/con_io.h"
#include "tests/support/gtest/platform_test.h"

namespace services_test {

// A platform of the memory console and the fake host, with the drives the
// options ask for; the installer's rule for the end of input (status 1)
// holds.
class ConsoleTest : public PlatformTest {
  protected:
    explicit ConsoleTest(const TestPlatformOptions& options = {}) : PlatformTest(options) {
        con_set_input_end_exits();
        reset_install_globals();
    }
    ~ConsoleTest() override { reset_install_globals(); }

    con::MemoryConsole& console = test_platform_.console;
    host::FakeHost& host = test_platform_.host;
};

}  // namespace services_test
