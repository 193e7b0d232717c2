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

// Takes the redirections out of a command line (in place) and sends the
// output where they say until redirect_end. "<NAME" is taken out and not
// used; the part after a '|' goes to *piped ("" when none), its output
// being what the part before it shows. False (having said why) when the
// target cannot be made.
bool redirect_begin(char* line, char* piped, int piped_size);
void redirect_end();
