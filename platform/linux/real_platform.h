// The program's real platform: host directories as drives, the process's
// terminal (or pipes) as the console, the terminal's mouse, an arena heap
// and the host itself. Set up once at the start of main.
#pragma once

#include <string>

// Builds the backends (they live until the program ends) and points
// g_platform at them. program: the installed name, which starts every line
// the platform and the programs write on standard error. The warnings
// about the drive settings come first, one line each; when the drive
// mapping has a problem, its line follows and the program ends with status 1
// before anything else. installer: a read after the end of standard input
// ends the program (installer) or gives Esc (lister).
void start_real_platform(const char* program, bool installer);

// The drive mapping in force as --help shows it (see dos::drive_mapping_text):
// the environment given (NAME=value entries) read as the drive layer reads
// it, relative values against the current host directory. Needs no start,
// and answers whatever problem the mapping has.
std::string drive_mapping_in_force(char* const* environment);
