// The launch batch file in the root of the hard disk: starts the mouse
// driver and the main program from its directory.
#pragma once

// Makes target_dir, then writes batch_name (asking before it replaces an
// existing file) through the temporary file \TEMP.$$$, which takes its name
// once it is written and flushed. A file that cannot be written ends the
// installer with status 14, the temporary file removed and an old batch
// file whole.
void write_launch_batch(const char* batch_name, const char* mouse_line, const char* target_dir);
