// Small text routines of the lister over fixed buffers.
#pragma once

// Copies at most size - 1 characters of source and always terminates.
void copy_bounded(char* target, const char* source, int size);
// Appends source to the text in target (a buffer of size bytes), keeping
// at most size - 1 characters in all.
void append_bounded(char* target, const char* source, int size);
// Removes blanks and tabs at both ends, in place.
void trim_blanks(char* text);
// Folds a to z to upper case, in place.
void fold_upper(char* text);
// Whole-text comparison with a to z taken regardless of case.
bool equal_ignoring_case(const char* a, const char* b);
