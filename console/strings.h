// Routines on terminated byte strings (code page 437, ended by a zero byte)
// in buffers the caller owns. Where a routine takes a size, the size counts
// the terminator: the result holds at most size - 1 characters. They know
// the German letters of code page 437 where the console is told to; the
// ASCII upper case, the separator test, the bounded copy and append and the
// cut of trailing blanks are those of common/text.h (namespace text).
#pragma once

#include <cstdint>

#include "common/text.h"

namespace strings {

// Justification modes of justify(); a mode of 3 or more is left
// justification with the mode as the fill character.
constexpr int JUSTIFY_CENTRE = 0;
constexpr int JUSTIFY_LEFT = 1;
constexpr int JUSTIFY_RIGHT = 2;

// The German letters of code page 437 in lower/upper pairs, then a zero
// byte: ae, AE, oe, OE, ue, UE, sharp s twice (it has no upper case).
extern const unsigned char GERMAN_LETTERS[9];
// When not 0, is_letter and to_upper also know GERMAN_LETTERS.
extern int16_t german_letters_enabled;

int is_letter(int c);
int to_upper(int c);
void upper_in_place(char* s);
char* trim_blanks(char* s);
// Writes src into dest as a field of exactly width characters and a
// terminator; dest holds width + 1 bytes and does not overlap src.
char* justify(int mode, char* dest, const char* src, int width);
// Replaces every character of s found in set by replacement, or removes it
// when replacement is 0; returns the new length.
int filter_chars(char* s, const char* set, int replacement);
int remove_chars(char* s, const char* set);
int replace_chars(char* s, const char* set, int replacement);
void strip_trailing_zeros(char* s);
// 1-based position of c in set (the terminator included), 0 when absent.
int char_position(const char* set, int c);
char* fill_chars(char* s, int size, int c);
char* pad_right(char* s, int size, int c);
// x taken to the nearest multiple of 1/n, halves upwards.
double round_to_step(double x, int16_t n);

}  // namespace strings
