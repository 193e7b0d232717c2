// The report lines of a category and the listing of its files.
#pragma once

class FileCategory;

// Lists the files of the category's search; 1 when at least one matched,
// 0 when none did.
int list_files(FileCategory* category);
// The text and a line end.
void write_line(FileCategory* category, const char* text);
// Two line ends, then "*** title ***" and a line end.
void write_section_title(FileCategory* category, const char* title);
void write_column_header(FileCategory* category);
