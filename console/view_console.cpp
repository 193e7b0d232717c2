#include "console/view_console.h"

#include <cstring>

#include "console/strings.h"
#include "platform/clib/con_io.h"

uint8_t normal_attr = 0x07;
uint8_t bar_attr = 0x70;
uint8_t scroll_fill_attr = 0x07;

namespace {

constexpr int SCROLL_UP = 6;
constexpr int SCROLL_DOWN = 7;
constexpr char CONTROL_MARK = 0x01;

}  // namespace

void goto_row_col(int row, int column) { con_goto_row_col(row, column); }

void put_repeated(int count, int c) {
    for (int i = 0; i < count; ++i) con_putc(c);
}

int strip_control_chars(char* text) {
    for (char* p = text; *p != '\0'; ++p)
        if (static_cast<unsigned char>(*p) < 0x20) *p = CONTROL_MARK;
    static const char marks[] = {CONTROL_MARK, '\0'};
    return strings::remove_chars(text, marks);
}

void draw_view_row(int k, int column_offset, char* const* slots) {
    goto_row_col(k + FIRST_TEXT_ROW, 1);
    con_clear_to_end_of_row();
    const char* line = slots[k];
    if (static_cast<int>(std::strlen(line)) < column_offset) return;
    char shown[VIEW_COLUMNS + 1];
    text::copy_bounded(shown, line + column_offset, sizeof shown);
    con_puts(shown);
}

void scroll_window(int left, int top, int right, int bottom, int lines) {
    int function = lines < 0 ? SCROLL_DOWN : SCROLL_UP;
    int count = lines < 0 ? -lines : lines;
    con_bios_scroll(function, count, scroll_fill_attr, top, left, bottom, right);
}
