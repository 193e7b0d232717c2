// The command processor's entry: running one batch program on a copy of
// the environment and of the drives' state.
#pragma once

// Runs the batch program name (".BAT" may be left off) with the words of
// params as %1 ...; directory (a DOS path, or "" for where the drives are)
// is its current directory while it runs. Afterwards the current drive,
// every drive's current directory, the verify switch and the environment
// are as they were. Returns the last ERRORLEVEL, or -1 (having said "Bad
// command or file name") when there is no such batch program.
int batch_run(const char* directory, const char* name, const char* params);
