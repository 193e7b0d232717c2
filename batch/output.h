// Where the commands' output goes: the screen, or for one command line a
// file or NUL (">NAME", ">>NAME").
#pragma once

#include <cstddef>

#include "batch/session.h"

void out_puts(const char* text);
void out_putc(int c);
// Bytes as they are: a file gets them unchanged (the screen shows them).
void out_bytes(const char* bytes, size_t count);
int out_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What a redirection replaced, put back by redirect_end.
struct Redirection {
    int target;
    int handle;
    int input;
};

// Takes the redirections (">NAME", ">>NAME", "<NAME") out of one command
// (in place) and sends its output and takes its keys where they say until
// redirect_end. A pipe's file is the output (pipe_output) or the input
// (pipe_input) unless the command names its own. False (having said why)
// when the output cannot be made or the input is not there.
bool redirect_begin(char* line, const char* pipe_output, const char* pipe_input,
                    Redirection* saved);
void redirect_end(const Redirection& saved);

// One key for a command that asks (PAUSE, CHOICE, the questions): from the
// keyboard, or the next byte of the file the input comes from (Esc at its
// end, as at the end of the keyboard input).
int in_getch();
// con_wait_key, or at once when the input comes from a file.
bool in_wait_key(int timeout_ms);
bool input_redirected();
