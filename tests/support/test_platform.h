// A test's whole platform: a fresh temporary directory (under $TMPDIR),
// drives mapped onto directories inside it, an in-memory console, a fake
// host, a scripted mouse driver, an arena heap and the real drive layer
// over those directories, all installed in g_platform for its lifetime.
//
//   TestPlatform p(TestPlatformOptions().with_drives("CD").with_heap(64 * 1024));
//   write_file(p.drive('C') + "/QV/DESIGN.PAR", "...");
//   p.set_host_cwd(p.drive('C') + "/QV");   // the program starts in C:\QV
//   ... code under test through g_platform ...
//
// Every change of the mapping or of the host directory builds the drive
// layer anew (all drives back at their start-up state), so map the drives
// first. When the mapping has a problem, drives() is null and problem()
// says why.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/platform.h"
#include "platform/clib/dos_stdio.h"
#include "platform/core/arena_heap.h"
#include "platform/linux/host_drives.h"
#include "tests/support/fake_host.h"
#include "tests/support/host_files.h"
#include "tests/support/memory_console.h"
#include "tests/support/scripted_mouse.h"

struct TestPlatformOptions {
    // Drive letters mapped at once onto new directories <root>/drive_X.
    std::string drives;
    // A changer: the letter and its number of disks (<root>/drive_X/diskN).
    struct Changer {
        char letter;
        int disks;
    };
    std::vector<Changer> changers;
    // An arena heap of this many bytes (and overflow region); 0: no heap.
    size_t heap_bytes = 0;
    size_t heap_overflow_bytes = 0;
    // The scripted mouse driver behind the mouse calls from the start.
    bool mouse = false;
    // A console of the test's own (it must outlive the platform) in place
    // of the platform's memory console.
    con::MemoryConsole* console = nullptr;
    // A drive layer of the test's own (outliving the platform) in place of
    // the drive layer over the mapped directories.
    dos::DosApi* dos = nullptr;

    // The options above one by one:
    //   TestPlatformOptions().with_drives("CD").with_heap(64 * 1024)
    TestPlatformOptions& with_drives(const std::string& letters) {
        drives = letters;
        return *this;
    }
    TestPlatformOptions& with_changer(char letter, int disks) {
        changers.push_back(Changer{letter, disks});
        return *this;
    }
    TestPlatformOptions& with_heap(size_t bytes, size_t overflow_bytes = 0) {
        heap_bytes = bytes;
        heap_overflow_bytes = overflow_bytes;
        return *this;
    }
    TestPlatformOptions& with_mouse() {
        mouse = true;
        return *this;
    }
    TestPlatformOptions& with_console(con::MemoryConsole* own) {
        console = own;
        return *this;
    }
    TestPlatformOptions& with_dos(dos::DosApi* own) {
        dos = own;
        return *this;
    }
};

struct TestPlatform {
    explicit TestPlatform(const TestPlatformOptions& options = {});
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
    // The host directory of a mapped drive (of a changer: its first disk);
    // "" when the drive is not mapped.
    std::string drive(char letter) const;
    // The host directory the program starts in. Until set: the root of C:
    // when C: is mapped, else that of the first drive mapped, else root.
    void set_host_cwd(const std::string& host_directory);
    // Builds the drive layer again from the environment and the host
    // directory (with a layer of the test's own, installs that one again).
    bool rebuild();
    // Puts the scripted mouse driver behind the mouse calls.
    void attach_mouse() { platform.mouse = &mouse; }

    dos::HostDrives* drives() { return drives_.get(); }
    // The drive layer's test hooks (free space given, listings read, disks);
    // cleared with each new layer.
    dos::DriveTestHooks drive_hooks;
    // The drive layer's warnings about the settings of the last rebuild.
    std::vector<std::string> drive_warnings;
    const std::string& problem() const { return problem_; }
    // Puts a console of the test's own (outliving the platform) in use.
    void use_console(con::MemoryConsole* own) {
        screen_ = own;
        platform.console = own;
    }
    // The console in use: the test's own when given, else `console`.
    con::MemoryConsole& screen() { return *screen_; }

    std::string root;  // the temporary directory, removed with everything in it
    con::MemoryConsole console;
    host::FakeHost host;
    mouse::ScriptedMouse mouse;
    std::unique_ptr<heap::ArenaHeap> heap;
    Platform platform;

  private:
    con::MemoryConsole* screen_;
    dos::DosApi* own_dos_;
    std::string host_cwd_;
    std::string first_mapped_;
    std::map<char, std::string> mapped_;
    std::unique_ptr<dos::HostDrives> drives_;
    std::string problem_;
    std::unique_ptr<ScopedPlatform> scope_;
};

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
