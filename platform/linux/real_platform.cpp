#include "platform/linux/real_platform.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/api/dos_api.h"
#include "platform/api/platform.h"
#include "platform/clib/diagnostics.h"
#include "platform/clib/dos_calls.h"
#include "platform/core/arena_heap.h"
#include "platform/core/dos_paths.h"
#include "platform/linux/drive_settings.h"
#include "platform/linux/host_directory_disk.h"
#include "platform/linux/host_drives.h"
#include "platform/linux/locale_glyphs.h"
#include "platform/linux/real_host.h"
#include "platform/linux/scratch_room.h"
#include "platform/linux/terminal_console.h"
#include "platform/linux/terminal_mouse.h"

extern char** environ;

namespace {

const char* host_env(const char* name) { return std::getenv(name); }

// Descriptors 0, 1 and 2 that were closed when the program started are
// opened on /dev/null, so that no file the program opens later takes one of
// them (and gets the console's text). False when /dev/null cannot be opened.
bool fill_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor: those below fd are open by now.
        int opened = open("/dev/null", O_RDWR);
        if (opened == fd) continue;
        if (opened >= 0) close(opened);
        return false;
    }
    return true;
}

// A write beyond the file-size limit fails as a full disk does, instead of
// ending the program with the terminal left in its raw mode. A program the
// installer starts gets the default back (see run_program).
void ignore_file_size_signal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

void start_backends(const ProgramStart& program) {
    diag_set_program(program.name);
    char codeset[64];
    diag_set_utf8(con::locale_is_utf8(codeset, sizeof codeset));
    if (!fill_standard_descriptors()) {
        std::fprintf(stderr, "%s: /dev/null: %s\n", program.name, std::strerror(errno));
        std::exit(1);
    }
    ignore_file_size_signal();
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
    static std::unique_ptr<heap::HeapApi> arena = heap::make_arena_heap(program.heap_bytes);

    con::TerminalOptions options;
    options.handle_signals = true;
    options.term = std::getenv("TERM");
    // The lister's key waits (the viewer, "Press any key...") take Esc at
    // once when its screen goes into a file or a pipe: nobody sees them.
    options.no_keys_for_unseen_output = !program.installer;
    options.esc_may_be_alt = !con::inside_gnu_screen(std::getenv("STY"));
    static con::TerminalConsole console(options);
    bool mouse_wanted =
        mouse::terminal_mouse_wanted(console.input_is_terminal(), console.output_is_terminal(),
                                     std::getenv("TERM"), std::getenv("DOS_MOUSE"));
    static mouse::TerminalMouse terminal_mouse(&console, mouse_wanted, program.motion_request);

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
}

// The started program, for its out-of-memory line.
ProgramStart started;

// The free store's new-handler: an allocation of the platform that fails
// ends the program with its one line, even when no exception can be thrown
// any more (the runtime's own reserve for them may be missing too).
void on_free_store_exhausted() { exit_out_of_memory(); }

// The executable's path in DOS form, when it lies on a mapped drive; else "".
void find_own_dos_path(char* dos_path, int size) {
    dos_path[0] = '\0';
    char host_path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", host_path, sizeof host_path - 1);
    if (length <= 0) return;
    host_path[length] = '\0';
    if (host_to_dos(host_path, dos_path, size) < 0) dos_path[0] = '\0';
}

}  // namespace

char* start_real_platform(const ProgramStart& program) {
    started = program;
    std::set_new_handler(on_free_store_exhausted);
    static char own_dos_path[dos::PATH_TEXT_SIZE];
    try {
        start_backends(program);
        find_own_dos_path(own_dos_path, dos::PATH_TEXT_SIZE);
    } catch (const std::bad_alloc&) {
        exit_out_of_memory();
    }
    return own_dos_path;
}

[[noreturn]] void exit_out_of_memory() {
    const char* parts[] = {started.name, ": out of memory\n"};
    for (const char* part : parts) {
        size_t length = 0;
        while (part[length] != '\0') ++length;
        ssize_t written = write(2, part, length);
        (void)written;
    }
    std::exit(started.out_of_memory_status);
}

std::string drive_mapping_in_force() {
    char cwd[4096];
    std::string base =
        getcwd(cwd, sizeof cwd) != nullptr ? dos::canonical(dos::normalize(cwd)) : "/";
    return dos::drive_mapping_text(dos::settings_of_environment(environ, base));
}
