// Console side of the services' tests: a memory console whose transcript
// marks every clear screen, a fake host, and a helper that runs code which
// may end the program.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/clib/con_io.h"
#include "tests/support/fake_host.h"
#include "tests/support/memory_console.h"
#include "platform/api/platform.h"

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

// The status the code ended the program with, or -1 when it returned.
inline int exit_status_of(const std::function<void()>& code) {
    try {
        code();
    } catch (const host::ProgramExit& exit) {
        return exit.status;
    }
    return -1;
}

// A platform of the memory console and the fake host only; the installer's
// rule for the end of input (status 1) holds.
class ConsoleTest : public ::testing::Test {
  protected:
    ConsoleTest() : scoped_(&platform_) {
        platform_.console = &console;
        platform_.host = &host;
        con_set_input_end_exits();
    }

    TranscriptConsole console;
    host::FakeHost host;

  private:
    Platform platform_;
    ScopedPlatform scoped_;
};

}  // namespace services_test
