// The lister's test fixture: temporary host directories mapped as drives
// C: (current, at its root) and D:, an in-memory console, a fake host and
// a small heap, installed as the platform for each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/api/dos_api.h"
#include "platform/clib/dos_calls.h"
#include "tests/support/gtest/platform_test.h"

class ListerTest : public PlatformTest {
  protected:
    ListerTest();

    // Host directory of drive C: (the run directory unless DBDIR says otherwise).
    std::string root() const { return test_platform_.drive('C'); }
    // Host directory of a mapped drive ('C' or 'D').
    std::string map_drive(char letter) const { return test_platform_.drive(letter); }
    // A file (parents made) under C:, or under a host directory.
    void put(const std::string& path, const std::string& bytes) { put_at(root(), path, bytes); }
    void put_at(const std::string& base, const std::string& path, const std::string& bytes) {
        put_host_file(base + "/" + path, bytes);
    }
    void make_dir(const std::string& path) { put_host_dir(root() + "/" + path); }
    // Empties drive C: and takes it back to its root.
    void reset_drive();

    // Runs the lister's entry with the arguments after the program name as
    // the program does (its result is the exit status); an old DRAVELIN.TXT
    // in C:\ is removed first. Returns the exit status.
    int run(const std::vector<std::string>& args);
    std::string report() const { return read_file(root() + "/DRAVELIN.TXT"); }
    bool report_exists() const { return host_exists(root() + "/DRAVELIN.TXT"); }

    con::MemoryConsole& console() { return test_platform_.console; }
    host::FakeHost& host() { return test_platform_.host; }
    dos::HostDrives& drives() { return *test_platform_.drives(); }
};
