// Running a batch program of the distribution through the command
// processor named by COMSPEC.
#pragma once

// Runs "$COMSPEC /C batch_name" with directory (a DOS path on the current
// drive) as the child's current directory and waits for it; its result is
// not used. Without a usable COMSPEC it says "Bad command or file name".
void run_batch_program(const char* directory, const char* batch_name);
