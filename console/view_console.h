// The viewer's screen: its sizes and attributes, and the console routines
// that draw its rows and scroll its text window.
#pragma once

#include <cstdint>

constexpr int VIEW_ROWS = 20;      // text rows on screen, and line slots
constexpr int LINE_SIZE = 256;     // a line slot and the read buffer, terminator included
constexpr int PAGE_STEPS = 19;     // one-line steps of PgUp and PgDn
constexpr int COLUMN_STEP = 5;     // columns moved by Left and Right
constexpr int COLUMN_LIMIT = 176;  // bound of the column offset
constexpr int VIEW_COLUMNS = 80;
constexpr int FIRST_TEXT_ROW = 3;  // screen row of text row 0

extern uint8_t normal_attr;       // clearing, title, text rows, the hint
extern uint8_t bar_attr;          // the two bars and the stand-by message
extern uint8_t scroll_fill_attr;  // the row a one-line scroll blanks

void goto_row_col(int row, int column);  // from 1
// Writes the character count times at the cursor; nothing when count <= 0.
void put_repeated(int count, int c);
// Deletes every byte below 0x20 from text in place; returns the new length.
int strip_control_chars(char* text);
// Redraws text row k (screen row k + 3) from the slot's text at the column
// offset, at most 80 characters.
void draw_view_row(int k, int column_offset, char* const* slots);
// Scrolls the window (from 1, inclusive) up when lines > 0, down when
// lines < 0; 0 blanks it. Freed rows are blanks in scroll_fill_attr.
void scroll_window(int left, int top, int right, int bottom, int lines);
