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
// Whether word names an internal command (FOR, ECHO, COPY ...).
bool batch_is_command(const char* word);
// Runs one command line as typed at DOS's prompt (FOR takes %V there;
// nothing else is replaced), in directory as batch_run does, with the same
// care for the drives' state. Returns the ERRORLEVEL it leaves.
int batch_run_line(const char* directory, const char* line);
