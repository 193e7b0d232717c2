// The DRAVELIN run: command line, banner, report file, listing, viewer.
#pragma once

#include <cstdint>

// Returns the exit status: 0, or 255 when DRAVELIN.TXT cannot be created.
int lister_main(int argc, char** argv);
// The long usage text on a cleared screen.
void show_usage();

// Where the viewer keeps its word of the mouse motion axes it sums (see
// get_key), for the platform's mouse to read.
const uint16_t* lister_motion_request();

// The exit status when memory runs out (as when the report fails).
constexpr int LISTER_OUT_OF_MEMORY_STATUS = 255;
