// The viewer's line index REVIEW.$$$: signed 32-bit little-endian start
// offsets of the text file's lines, entry k at byte 4 * k, no header.
#pragma once

#include <cstdint>

#include "console/view_console.h"

struct DosFile;

constexpr char INDEX_FILE_NAME[] = "REVIEW.$$$";

// One line of the text file as the viewer reads it: at most LINE_SIZE - 1
// bytes, up to and including a line feed. 1 when something was read, 0 at
// the end of the file or on an error.
int read_text_line(DosFile* text, char* buffer);
// The text file's current offset as an index entry; -1 when it cannot be
// told or does not fit a signed 32-bit entry.
int32_t current_line_offset(DosFile* text);
// Writes count entries at the index file's current position; 1 or 0.
int write_index_entries(DosFile* index, const int32_t* offsets, int count);
// Appends one entry for every further line of the text file, and a last
// one for its end, adding each line to *line_count.
void index_remaining_lines(DosFile* text, DosFile* index, int32_t* line_count);
// Reads line `line` through the index into buffer; 1, or 0 when there is
// no such line (its entry is the end of the file, or is missing).
int fetch_line(DosFile* index, DosFile* text, int32_t line, char* buffer);
