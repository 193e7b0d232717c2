// DOS 8.3 names: which names are valid, their upper-case form, and the
// wildcard match of directory searches.
#pragma once

#include <cstddef>

#include "common/text.h"

namespace dos {

// Size of a name buffer: 8 + dot + 3 + terminator.
constexpr int NAME_SIZE = 13;

// A byte allowed in a DOS name: letters, digits, 0x80-0xFF, the backquote and
// ! # $ % & ' ( ) - @ ^ _ { } ~.
bool name_char_valid(unsigned char c);

// 1 to 8 name characters, optionally a dot and 1 to 3 more (either case).
bool name_valid(const char* name, size_t length);
bool name_valid(const char* name);

// Copies name into out (out_size bytes, always terminated) in upper case;
// false when it does not fit.
bool upper_name(const char* name, size_t length, char* out, size_t out_size);

// A search pattern: a name whose characters may also be '*' and '?'.
bool pattern_valid(const char* pattern);

// What a pattern without a dot asks for.
enum class NoDotRule {
    // The programs' searches: a pattern with a wildcard ("LIBRARY*") matches
    // any extension; a plain name ("README") only itself, no extension.
    WILDCARD_ANY_EXTENSION,
    // DOS's own reading, as its FCB expansion gives it (the command
    // processor's): no dot is no extension ("*" and "README*" reach only
    // names without one).
    NO_EXTENSION,
};

// The wildcard match of directory searches. The pattern is split at its
// last dot into a name pattern (8 places) and an extension pattern (3
// places); without a dot the rule says which extension pattern stands: "*"
// or none. In each part '*' matches the rest of the part and '?' one
// character, or nothing at the end of the part. Letters match in either case.
bool wildcard_match(const char* pattern, const char* name,
                    NoDotRule rule = NoDotRule::WILDCARD_ANY_EXTENSION);

// Whether a text holds '*' or '?'.
bool has_wildcard(const char* text);

// The 11 places of DOS's directory-search form of a pattern: 8 for the
// name and 3 for the extension, split at the last dot, '*' filling the rest
// of its part with '?', the places after a part's end blank ("*.TXT" is
// "????????TXT"); without a dot the extension is "???" or blank as the rule
// reads it (see NoDotRule). wildcard_match is the two steps in one.
constexpr int FCB_PLACES = 11;
void fcb_pattern(const char* pattern, char* places,
                 NoDotRule rule = NoDotRule::WILDCARD_ANY_EXTENSION);
// Whether the name (either case) matches the 11 places: '?' matches any
// character or a blank place, every other place its own character.
bool fcb_match(const char* places, const char* name);
// Whether every place is '?' (the pattern matches every name).
bool fcb_every_name(const char* places);

// Whether a name is one of DOS's device names (NUL, CON, PRN, AUX, COM1 to
// COM4, LPT1 to LPT3, CLOCK$), in either case, with or without an extension.
bool device_name(const char* name);

// The order of upper-case names in listings: byte order (<0, 0, >0 as strcmp).
int compare_names(const char* a, const char* b);

}  // namespace dos
