// The program's real platform: host directories as drives, the process's
// terminal (or pipes) as the console, the terminal's mouse, an arena heap
// and the host itself. Set up once at the start of main.
#pragma once

#include <cstdint>
#include <string>

// First makes sure descriptors 0, 1 and 2 are open (on /dev/null when they
// were closed) and that SIGXFSZ is ignored, then builds the backends (they
// live until the program ends) and points g_platform at them. program: the
// installed name, which starts every line the platform and the programs
// write on standard error. The warnings about the drive settings come first,
// one line each; when /dev/null cannot be opened or the drive mapping has a
// problem, its line follows and the program ends with status 1 before
// anything else. installer: the installer's rules rather than the lister's
// (keys are read even when the screen goes into a file or a pipe; status 6
// when out of memory). motion_axes: the program's word
// of the mouse motion axes it sums (bit 0 vertical), if it has one; while it
// sums vertical motion, wheel notches reach it as Up and Down keys. When
// the backends cannot get memory: "<program>: out of memory" on standard
// error, status 6 (installer) or 255 (lister).
void start_real_platform(const char* program, bool installer,
                         const uint16_t* motion_axes = nullptr);

// The drive mapping in force as --help shows it (see dos::drive_mapping_text):
// the environment given (NAME=value entries) read as the drive layer reads
// it, relative values against the current host directory. Needs no start,
// and answers whatever problem the mapping has.
std::string drive_mapping_in_force(char* const* environment);

// Prints the program's one out-of-memory line on standard error and ends
// with its status; for a main that catches std::bad_alloc from the platform.
[[noreturn]] void exit_out_of_memory(bool installer);
