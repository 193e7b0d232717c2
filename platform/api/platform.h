// The one handle to the platform layer: set once at start by the program
// (real backends) or by a test (test backends).
#pragma once

#include "platform/api/console_api.h"
#include "platform/api/dos_api.h"
#include "platform/api/heap_api.h"
#include "platform/api/host_api.h"
#include "platform/api/host_paths_api.h"
#include "platform/api/mouse_api.h"
#include "platform/api/scratch_api.h"

struct Platform {
    dos::DosApi* dos = nullptr;
    dos::HostPathsApi* host_paths = nullptr;  // the host side of the same drives
    con::ConsoleApi* console = nullptr;
    mouse::MouseDriverApi* mouse = nullptr;
    heap::HeapApi* heap = nullptr;
    host::HostApi* host = nullptr;
    // nullptr: scratch memory from the free store, no scratch files.
    scratch::ScratchApi* scratch = nullptr;
};

extern Platform* g_platform;

// Swaps the handle for the lifetime of the object (tests).
class ScopedPlatform {
  public:
    explicit ScopedPlatform(Platform* platform) : saved_(g_platform) { g_platform = platform; }
    ~ScopedPlatform() { g_platform = saved_; }
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

  private:
    Platform* saved_;
};
