// Console side of the services' tests: a memory console whose transcript
// marks every clear screen and a fake host; the installer's globals at
// their first values around every case.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "installer/services/install_globals.h"
#include "platform/clib/con_io.h"
#include "tests/support/gtest/platform_test.h"

namespace services_test {

// Everything written, with "<CLS>" where the screen was cleared.
class TranscriptConsole : public con::MemoryConsole {
  public:
    void write(const char* bytes, size_t count) override {
        transcript_.append(bytes, count);
        MemoryConsole::write(bytes, count);
    }
    void clear_screen() override {
        transcript_ += "<CLS>";
        MemoryConsole::clear_screen();
    }
    const std::string& transcript() const { return transcript_; }
    void clear_transcript() { transcript_.clear(); }

  private:
    std::string transcript_;
};

// A platform of the memory console and the fake host, with the drives the
// options ask for; the installer's rule for the end of input (status 1)
// holds.
class ConsoleTest : public PlatformTest {
  protected:
    explicit ConsoleTest(const TestPlatformOptions& options = {}) : PlatformTest(options) {
        test_platform_.use_console(&console);
        con_set_input_end_exits();
        reset_install_globals();
    }
    ~ConsoleTest() override { reset_install_globals(); }

    TranscriptConsole console;
    host::FakeHost& host = test_platform_.host;
};

}  // namespace services_test
