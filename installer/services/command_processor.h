// Running a batch program of the distribution: through the command
// processor named by COMSPEC, or without COMSPEC through the installer's own.
#pragma once

// Runs batch_name with directory (a DOS path on the current drive) as its
// current directory; its result is not used. With COMSPEC set, runs
// "$COMSPEC /C batch_name" as a child (each changer drive handed on with the
// disk now in it first) and waits for it; a COMSPEC that cannot be started
// says "Bad command or file name". Without COMSPEC the built-in command
// processor runs it, on a copy of the environment and of the drives' state.
void run_batch_program(const char* directory, const char* batch_name);
