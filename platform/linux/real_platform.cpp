#include "platform/linux/real_platform.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/arena_heap.h"
#include "platform/clib/con_io.h"
#include "platform/clib/diagnostics.h"
#include "platform/core/dos_paths.h"
#include "platform/linux/drive_settings.h"
#include "platform/linux/host_directory_disk.h"
#include "platform/linux/host_drives.h"
#include "platform/api/platform.h"
#include "platform/linux/real_host.h"
#include "platform/linux/terminal_console.h"
#include "platform/linux/terminal_mouse.h"

extern char** environ;

namespace {

// The heap of the keyed allocation (the viewer needs about 5 KiB).
constexpr size_t HEAP_BYTES = 64 * 1024;

const char* host_env(const char* name) { return std::getenv(name); }

}  // namespace

void start_real_platform(const char* program, bool installer) {
    diag_set_program(program);
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = '\0';
    std::vector<std::string> warnings = dos::drive_variable_warnings(environ);
    dos::HostDrivesOptions drive_options;
    drive_options.warnings = &warnings;
    std::string problem;
    static std::unique_ptr<dos::HostDrives> drives = dos::HostDrives::create(
        std::function<const char*(const char*)>(host_env), cwd, &problem, drive_options);
    // The console has not taken the terminal yet: the lines go out at once.
    for (const std::string& line : warnings) diag_report(line.c_str(), nullptr, nullptr);
    if (!drives) {
        diag_report(problem.empty() ? "drives: cannot be mapped" : problem.c_str(), nullptr,
                    nullptr);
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

    static Platform platform;
    platform.dos = drives.get();
    platform.host_paths = drives.get();
    platform.console = &console;
    platform.mouse = &terminal_mouse;
    platform.heap = arena.get();
    platform.host = real_host.get();
    g_platform = &platform;

    if (installer)
        con_set_input_end_exits();
    else
        con_set_input_end_key(27);
}

std::string drive_mapping_in_force(char* const* environment) {
    char cwd[4096];
    std::string base =
        getcwd(cwd, sizeof cwd) != nullptr ? dos::canonical(dos::normalize(cwd)) : "/";
    return dos::drive_mapping_text(dos::settings_of_environment(environment, base));
}
