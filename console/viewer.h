// The scrolling text viewer.
#pragma once

#include <cstdint>

// Shows a text file 20 rows at a time until the user closes it. Result 0
// when closed by the user, -1 when the file cannot be opened, -2 when a
// buffer cannot be obtained, -3 when the index file cannot be created.
int16_t view_text_file(const char* title, const char* path);
