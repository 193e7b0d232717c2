// The lister's test fixture: temporary host directories mapped as drives
// C: (current, at its root) and D:, an in-memory console, a fake host and a
// small heap, installed as the platform for each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/api/dos_api.h"
#include "platform/clib/dos_calls.h"
#include "tests/support/fake_host.h"
#include "platform/api/heap_api.h"
#include "tests/support/memory_console.h"
#include "platform/api/platform.h"
#include "tests/support/test_platform.h"

// The in-memory console that also notes how much output had been written
// when each key was read.
class KeyTimingConsole : public con::MemoryConsole {
  public:
    int read_key() override {
        read_at_.push_back(output().size());
        return MemoryConsole::read_key();
    }
    const std::vector<size_t>& read_at() const { return read_at_; }

  private:
    std::vector<size_t> read_at_;
};

class ListerTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Host directory of drive C: (the run directory unless DBDIR says otherwise).
    const std::string& root() const { return roots_[0]; }
    // Host directory of a mapped drive ('C' or 'D').
    std::string map_drive(char letter) const { return roots_[letter == 'D' ? 1 : 0]; }
    // A file (parents made) under C:, or under a host directory.
    void put(const std::string& path, const std::string& bytes) { put_at(root(), path, bytes); }
    void put_at(const std::string& base, const std::string& path, const std::string& bytes);
    void make_dir(const std::string& path);
    // Empties drive C: and takes it back to its root.
    void reset_drive();

    // Runs the lister's entry with the arguments after the program name;
    // an old DRAVELIN.TXT in C:\ is removed first. Returns the exit status.
    int run(const std::vector<std::string>& args);
    std::string report() const { return read_host_file(root() + "/DRAVELIN.TXT"); }
    bool report_exists() const { return host_file_exists(root() + "/DRAVELIN.TXT"); }

    static std::string read_host_file(const std::string& path);
    static bool host_file_exists(const std::string& path);

    KeyTimingConsole& console() { return console_; }
    host::FakeHost& host() { return platform_->host; }
    dos::HostDrives& drives() { return *platform_->drives(); }

  private:
    std::string roots_[2];
    std::unique_ptr<TestPlatform> platform_;
    std::unique_ptr<heap::HeapApi> heap_;
    KeyTimingConsole console_;
};
