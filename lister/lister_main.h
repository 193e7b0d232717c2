// The DRAVELIN run: command line, banner, report file, listing, viewer.
#pragma once

// Returns the exit status: 0, or 255 when DRAVELIN.TXT cannot be created.
int lister_main(int argc, char** argv);
// The long usage text on a cleared screen.
void show_usage();
