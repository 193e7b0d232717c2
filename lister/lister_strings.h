// The lister's text routines: the bounded copy and append are the shared
// ones, trimming and upper case come from the console's string library; one
// comparison is its own.
#pragma once

#include "common/text.h"
#include "console/strings.h"

using strings::trim_blanks;
using text::append_bounded;
using text::copy_bounded;

// Folds a to z to upper case, in place.
inline void fold_upper(char* s) { strings::upper_in_place(s); }

// Whole-text comparison with a to z taken regardless of case.
bool equal_ignoring_case(const char* a, const char* b);
