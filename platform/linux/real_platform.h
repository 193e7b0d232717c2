// The program's real platform: host directories as drives, the process's
// terminal (or pipes) as the console, the terminal's mouse, an arena heap
// and the host itself. Set up once at the start of main.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The program the platform starts, as its main describes it.
struct ProgramStart {
    // The installed name, which starts every line the platform and the
    // program write on standard error.
    const char* name = "";
    // The installer's rules rather than the lister's: keys are read even
    // when the screen goes into a file or a pipe (the command processor, the
    // installer's own, keeps them too).
    bool installer = false;
    // Where the program keeps its word of the mouse motion axes it sums
    // (bit 0 vertical), or null when it sums none; while it sums vertical
    // motion, wheel notches reach it as Up and Down keys.
    const uint16_t* motion_request = nullptr;
    // The exit status when memory runs out.
    int out_of_memory_status = 1;
    // The size of the arena behind the heap calls (the lister's viewer
    // needs about 5 KiB).
    size_t heap_bytes = 64 * 1024;
};

// First makes sure descriptors 0, 1 and 2 are open (on /dev/null when they
// were closed) and that SIGXFSZ is ignored, then builds the backends over
// the process's environment (they live until the program ends) and points
// g_platform at them. The warnings about the drive settings come first, one
// line each; when /dev/null cannot be opened or the drive mapping has a
// problem, its line follows and the program ends with status 1 before
// anything else. When the backends cannot get memory: "<name>: out of
// memory" on standard error and the program's status.
// Returns the program's own path as DOS hands it to a program (its argv[0]):
// the executable's path in DOS form when the executable lies on a mapped
// drive, "" when it lies on none or the host cannot tell.
char* start_real_platform(const ProgramStart& program);

// The drive mapping in force as --help shows it (see dos::drive_mapping_text):
// the process's environment read as the drive layer reads it, relative
// values against the current host directory. Needs no start, and answers
// whatever problem the mapping has.
std::string drive_mapping_in_force();

// Prints the started program's one out-of-memory line on standard error and
// ends with its status; for a main that catches std::bad_alloc from the
// platform.
[[noreturn]] void exit_out_of_memory();
