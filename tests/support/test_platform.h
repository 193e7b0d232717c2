// A test's whole platform: a fresh temporary directory, drives mapped onto
// directories inside it, an in-memory console, a fake host and the real
// drive layer over those directories, all installed in g_platform for the
// test's lifetime.
//
//   TestPlatform p;
//   std::string c = p.map_drive('C');      // drive C: and its host directory
//   write_file(c + "/QV/DESIGN.PAR", "...");
//   p.set_host_cwd(c + "/QV");             // the program starts in C:\QV
//   ... code under test through g_platform ...
//
// Every change of the mapping or of the host directory builds the drive
// layer anew (all drives back at their start-up state), so map the drives
// first. When the mapping has a problem, drives() is null and problem()
// says why.
#pragma once

#include "platform/clib/dos_stdio.h"

#include <memory>
#include <string>
#include <vector>

#include "tests/support/fake_host.h"
#include "platform/linux/host_drives.h"
#include "tests/support/memory_console.h"
#include "platform/api/platform.h"

struct TestPlatform {
    TestPlatform();
    ~TestPlatform();
    TestPlatform(const TestPlatform&) = delete;
    TestPlatform& operator=(const TestPlatform&) = delete;

    // Maps the drive onto a new directory <root>/drive_X; returns its path.
    std::string map_drive(char letter);
    // Maps the drive as a changer of `disks` new directories
    // <root>/drive_X/disk1 ...; returns their paths in order.
    std::vector<std::string> map_changer(char letter, int disks);
    // Sets DOS_DRIVE_X to a value as given (directories joined by ':').
    void map_drive_to(char letter, const std::string& value);
    void unmap_drive(char letter);
    // The host directory the program starts in. Until set: the root of C:
    // when C: is mapped, else that of the first drive mapped, else root.
    void set_host_cwd(const std::string& host_directory);
    // Builds the drive layer again from the environment and the host directory.
    bool rebuild();

    dos::HostDrives* drives() { return drives_.get(); }
    // The drive layer's test hooks (free space given, listings read, disks);
    // cleared with each new layer.
    dos::DriveTestHooks drive_hooks;
    const std::string& problem() const { return problem_; }

    std::string root;  // the temporary directory, removed with everything in it
    con::MemoryConsole console;
    host::FakeHost host;
    Platform platform;

  private:
    std::string host_cwd_;
    std::string first_mapped_;
    std::unique_ptr<dos::HostDrives> drives_;
    std::string problem_;
    std::unique_ptr<ScopedPlatform> scope_;
};


// Host files for fixtures. write_file makes the missing parent directories
// and tells the drive layer in g_platform (if any) to read its directories
// again; false when the file cannot be written.
bool write_file(const std::string& host_path, const std::string& bytes);
std::string read_file(const std::string& host_path);  // "" when unreadable
bool host_exists(const std::string& host_path);
bool make_host_dir(const std::string& host_path);  // with its parents

// Runs a built program with exactly the given environment ("NAME=value"),
// the bytes as its standard input and cwd as its directory; kills it after
// timeout_seconds. status: the exit status, 128 + signal when killed by one,
// -1 when it could not be started.
struct CapturedRun {
    int status = -1;
    std::string out;
    std::string err;
    bool timed_out = false;
};
CapturedRun run_program_capture(const std::string& exe, const std::vector<std::string>& args,
                                const std::vector<std::string>& env, const std::string& stdin_bytes,
                                const std::string& cwd, int timeout_seconds = 60);
