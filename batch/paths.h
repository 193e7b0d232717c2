// DOS path texts: wildcards, the directory part and the name part, the full
// form of a path, and name templates ("*.BAK"). The joining of a directory
// and a name is text::join_path of common/text.h.
#pragma once

#include "platform/clib/dos_calls.h"

bool has_wildcards(const char* text);
// Whether a search name matches every name, as "*.*" does
// ("????????.???", "*.???"): its 8 + 3 places are all wildcards.
bool matches_every_name(const char* name);
// dos_find_first as DOS's command processor searches: a pattern without a
// dot names no extension ("*" and "README*" reach only names without one).
int command_find_first(const char* spec, unsigned attributes, dos::FindBlock* block);
// "A:\X\*.TXT" is "A:\X\" and "*.TXT"; "B:NAME" is "B:" and "NAME".
void split_path(const char* path, char* directory, int directory_size, char* name, int name_size);
// An existing directory (a root, "." and ".." included).
bool is_directory(const char* path);
// The drive of a path: its "X:" or the current drive.
int path_drive(const char* path);
// Full upper-case form ("C:\DESIGN\LIBRARY"), with "." and ".." taken out;
// false for a drive that is not there or a path that does not fit.
bool full_path(const char* path, char* out, int size);
// A name under a template: '?' keeps the name's character, '*' the rest of
// the part ("LT.DAT" under "*.BAK" is "LT.BAK").
void apply_template(const char* name, const char* pattern, char* out, int size);
// Whether the path names the device NUL ("NUL", "NUL.TXT", "SUB\\NUL:"),
// which swallows what is written and reads as empty.
bool names_nul(const char* path);
