// The program's real platform: host directories as drives, the process's
// terminal (or pipes) as the console, the terminal's mouse, an arena heap
// and the host itself. Set up once at the start of main.
#pragma once

// Builds the backends (they live until the program ends) and points
// g_platform at them. When the drive mapping has a problem, prints its one
// line on standard error and ends with status 1 before anything else.
// installer: a read after the end of standard input ends the program
// (installer) or gives Esc (lister).
// When the backends cannot get memory: "quorvel-install: out of memory"
// (status 6) or "dravelin: out of memory" (status 255), as below.
void start_real_platform(bool installer);

// Prints the program's one out-of-memory line on standard error and ends
// with its status; for a main that catches std::bad_alloc from the platform.
[[noreturn]] void exit_out_of_memory(bool installer);
