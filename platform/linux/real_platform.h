// The program's real platform: host directories as drives, the process's
// terminal (or pipes) as the console, the terminal's mouse, an arena heap
// and the host itself. Set up once at the start of main.
#pragma once

#include <cstdint>

// First makes sure descriptors 0, 1 and 2 are open (on /dev/null when they
// were closed) and that SIGXFSZ is ignored, then builds the backends (they
// live until the program ends) and points g_platform at them. When
// /dev/null cannot be opened or the drive mapping has a problem, prints one
// line on standard error and ends with status 1 before anything else.
// installer: a read after the end of standard input ends the program
// (installer) or gives Esc (lister). motion_axes: the program's word of
// the mouse motion axes it sums (bit 0 vertical), if it has one; while it
// sums vertical motion, wheel notches reach it as Up and Down keys.
void start_real_platform(bool installer, const uint16_t* motion_axes = nullptr);
