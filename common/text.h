// Byte-string routines every part of the system shares: the ASCII upper
// case, the path separator test, the bounded copy and append, the cut of
// trailing blanks, and the joining of a directory and a name. Strings
// are terminated byte strings (code page 437); where a routine takes a
// size, the size counts the terminator, so the result holds at most
// size - 1 characters and is always terminated (a size of 0 or less writes
// nothing).
#pragma once

namespace text {

// c in upper case when it is one of a to z; every other value, bytes of
// 0x80 and above among them, as it is.
constexpr int ascii_upper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
// The same for a char, as a char.
constexpr char ascii_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether c separates the parts of a DOS path: a backslash, or a forward
// slash, which counts as one.
constexpr bool is_separator(int c) { return c == '\\' || c == '/'; }

// Copies src into dest (size bytes), cut to size - 1 characters.
void copy_bounded(char* dest, const char* src, int size);
// Appends src to the text in dest (size bytes), cut to size - 1 characters
// in all. A dest with no terminator in its first size - 1 bytes is only
// terminated at size - 1.
void append_bounded(char* dest, const char* src, int size);
// Cuts the blanks and tabs at the end of s; returns s.
char* trim_right(char* s);
// Writes directory and name into dest (size bytes) with one backslash
// between them, none after an empty directory or one that ends in a
// separator or a drive colon ("B:" and "NAME" are "B:NAME", the current
// directory of B). dest may be directory itself; name must not overlap
// dest. False, with dest left as it was, when the path does not fit.
bool join_path(char* dest, const char* directory, const char* name, int size);

}  // namespace text
