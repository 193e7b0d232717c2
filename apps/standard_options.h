// --help and --version of the two programs, answered before the program's
// own argument handling and before the drives are set up, so that they work
// whatever the drive mapping.
#pragma once

// When the only argument is --help or --version, writes the answer to
// standard output and returns 0 (or 1, with the reason on standard error,
// when standard output cannot take it); otherwise returns -1 and writes
// nothing. --version is "<program> <version>" and the copyright and licence
// lines; --help is help_text followed by the drive mapping in force, read
// from the process's environment as the drive layer reads it, and where to
// report bugs.
int answer_standard_option(int argc, char** argv, const char* program, const char* help_text);

// The one-line usage of a program that takes no arguments, for standard error.
void show_no_arguments_usage(const char* program, const char* argument);

// The status of a call with arguments the program does not take (EX_USAGE).
constexpr int USAGE_STATUS = 64;
