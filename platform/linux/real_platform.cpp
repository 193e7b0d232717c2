#include "platform/linux/real_platform.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "platform/api/platform.h"
#include "platform/clib/con_io.h"
#include "platform/core/arena_heap.h"
#include "platform/linux/host_drives.h"
#include "platform/linux/real_host.h"
#include "platform/linux/scratch_room.h"
#include "platform/linux/terminal_console.h"
#include "platform/linux/terminal_mouse.h"

namespace {

// The heap of the keyed allocation (the viewer needs about 5 KiB).
constexpr size_t HEAP_BYTES = 64 * 1024;

const char* host_env(const char* name) { return std::getenv(name); }

void start_backends(bool installer) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = '\0';
    std::string problem;
    static std::unique_ptr<dos::HostDrives> drives =
        dos::HostDrives::create(std::function<const char*(const char*)>(host_env), cwd, &problem);
    if (!drives) {
        std::fprintf(stderr, "%s\n",
                     problem.empty() ? "The drives cannot be mapped." : problem.c_str());
        std::exit(1);
    }
    static std::unique_ptr<host::HostApi> real_host = host::make_real_host();
    static std::unique_ptr<heap::HeapApi> arena = heap::make_arena_heap(HEAP_BYTES);

    con::TerminalOptions options;
    options.handle_signals = true;
    static con::TerminalConsole console(options);
    bool mouse_wanted =
        mouse::terminal_mouse_wanted(console.input_is_terminal(), console.output_is_terminal(),
                                     std::getenv("TERM"), std::getenv("DOS_MOUSE"));
    static mouse::TerminalMouse terminal_mouse(&console, mouse_wanted);

    static scratch::ScratchRoom scratch_room;
    static Platform platform;
    platform.dos = drives.get();
    platform.host_paths = drives.get();
    platform.console = &console;
    platform.mouse = &terminal_mouse;
    platform.heap = arena.get();
    platform.host = real_host.get();
    platform.scratch = &scratch_room;
    g_platform = &platform;

    if (installer)
        con_set_input_end_exits();
    else
        con_set_input_end_key(27);
}

bool out_of_memory_installer = false;

// The free store's new-handler: an allocation of the platform that fails
// ends the program with its one line, even when no exception can be thrown
// any more (the runtime's own reserve for them may be missing too).
void on_free_store_exhausted() { exit_out_of_memory(out_of_memory_installer); }

}  // namespace

void start_real_platform(bool installer) {
    out_of_memory_installer = installer;
    std::set_new_handler(on_free_store_exhausted);
    try {
        start_backends(installer);
    } catch (const std::bad_alloc&) {
        exit_out_of_memory(installer);
    }
}

[[noreturn]] void exit_out_of_memory(bool installer) {
    const char* line = installer ? "quorvel-install: out of memory\n" : "dravelin: out of memory\n";
    size_t length = 0;
    while (line[length] != '\0') ++length;
    ssize_t written = write(2, line, length);
    (void)written;
    std::exit(installer ? 6 : 255);
}
