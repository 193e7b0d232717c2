// Reading a batch program line by line, as DOS does: the file is opened
// again for each line, at the offset where the line starts.
#pragma once

// 1: the line (without its line end) in line and where the next one starts
// in *next; 0: the end of the file (or a Ctrl+Z); negative: the file cannot
// be read. A line longer than the buffer is cut.
int read_batch_line(const char* path, long offset, char* line, int size, long* next);
// Where the line after ":label" starts (the first 8 characters count, in any
// case); false when the program has no such label.
bool find_label(const char* path, const char* label, long* offset);
