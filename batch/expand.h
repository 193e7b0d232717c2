// Replacing %0 ... %9, %NAME% and %% in a line of a batch program.
#pragma once

#include "batch/session.h"

// The line with its replacements made; what does not fit is cut. A '%'
// with no closing '%' is dropped, as DOS drops it.
void expand_line(const BatchSession* session, const BatchFrame* frame, const char* line, char* out,
                 int size);
// The n-th parameter of the frame after SHIFT ("" past the last).
const char* frame_arg(const BatchFrame* frame, int n);
