#include "platform/linux/terminal_screen.h"

namespace con {

void TerminalScreen::colour(uint8_t attribute) {
    if (out_->attribute(attribute)) modes_->colours_changed();
}

void TerminalScreen::move_to(int row, int column) {
    out_->cursor_to(row, column);
    terminal_row_ = row;
    terminal_column_ = column;
    cursor_known_ = true;
}

void TerminalScreen::sync_cursor() {
    if (cursor_known_ && terminal_row_ == row_ && terminal_column_ == column_) return;
    if (cursor_known_ && column_ == 0 && terminal_row_ == row_) {
        out_->bytes("\r", 1);
    } else if (cursor_known_ && column_ == 0 && terminal_row_ + 1 == row_) {
        out_->bytes("\r\n", 2);
    } else {
        move_to(row_, column_);
        return;
    }
    terminal_row_ = row_;
    terminal_column_ = column_;
}

void TerminalScreen::enter_screen_mode() {
    if (screen_mode_) return;
    screen_mode_ = true;
    cursor_known_ = false;
}

// The whole 25-row screen moves up one row (teletype output past the last
// row), inside a scroll region so a taller terminal keeps its other rows.
void TerminalScreen::scroll_up_whole() {
    colour(attribute_);
    out_->scroll_region(0, SCREEN_ROWS - 1);
    out_->cursor_to(SCREEN_ROWS - 1, 0);
    out_->index();
    out_->reset_scroll_region();
    cursor_known_ = false;
}

void TerminalScreen::line_feed() {
    column_ = 0;
    if (row_ < SCREEN_ROWS - 1) {
        ++row_;
        return;
    }
    cells_.scroll(0, 0, SCREEN_ROWS - 1, SCREEN_COLUMNS - 1, 1, attribute_);
    if (screen_mode_) scroll_up_whole();
}

// Line feed (a new line on the terminal, carriage return too), carriage
// return, backspace and bell; false for any other byte.
bool TerminalScreen::teletype_control(uint8_t byte) {
    switch (byte) {
        case '\n':
            line_feed();
            if (!screen_mode_) out_->bytes("\n", 1);
            return true;
        case '\r':
            column_ = 0;
            if (!screen_mode_) out_->bytes("\r", 1);
            return true;
        case '\b':
            if (column_ > 0) --column_;
            if (!screen_mode_) out_->bytes("\b", 1);
            return true;
        case '\a':
            out_->bytes("\a", 1);
            return true;
        default:
            return false;
    }
}

void TerminalScreen::teletype_byte(uint8_t byte) {
    if (teletype_control(byte)) return;
    cells_.put(row_, column_, byte, attribute_);
    if (screen_mode_) {
        sync_cursor();
        colour(attribute_);
        out_->glyph(byte);
        // After the last column the terminal's cursor waits to wrap; place
        // it explicitly before the next output.
        if (++terminal_column_ >= SCREEN_COLUMNS) cursor_known_ = false;
    } else {
        if (attribute_ != 0x07 || out_->current_attribute() != ansi::OWN_COLOURS)
            colour(attribute_);
        out_->glyph(byte);
    }
    if (++column_ == SCREEN_COLUMNS) {
        line_feed();
        if (!screen_mode_) out_->bytes("\r\n", 2);
    }
}

void TerminalScreen::write(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) teletype_byte(static_cast<uint8_t>(bytes[i]));
}

void TerminalScreen::clear_screen() {
    cells_.fill(0, 0, SCREEN_ROWS - 1, SCREEN_COLUMNS - 1, attribute_);
    row_ = column_ = 0;
    screen_mode_ = true;
    colour(attribute_);
    out_->clear_screen();
    terminal_row_ = terminal_column_ = 0;
    cursor_known_ = true;
}

void TerminalScreen::goto_cell(int row, int column) {
    row_ = row;
    column_ = column;
    enter_screen_mode();
}

void TerminalScreen::clear_to_end_of_row() {
    cells_.fill(row_, column_, row_, SCREEN_COLUMNS - 1, attribute_);
    if (screen_mode_) sync_cursor();
    if (screen_mode_ || attribute_ != 0x07 || out_->current_attribute() != ansi::OWN_COLOURS)
        colour(attribute_);
    out_->clear_to_end_of_row();
}

void TerminalScreen::repaint_rows(int top, int bottom, int left, int right) {
    for (int r = top; r <= bottom; ++r) {
        move_to(r, left);
        for (int c = left; c <= right; ++c) {
            colour(cells_.at(r, c).attr);
            out_->glyph(cells_.at(r, c).ch);
        }
        cursor_known_ = false;
    }
}

void TerminalScreen::blank_rows(int top, int bottom) {
    for (int r = top; r <= bottom; ++r) {
        move_to(r, 0);
        out_->clear_to_end_of_row();
    }
}

// Scroll region, then index (up) or reverse index (down) at its edge.
void TerminalScreen::scroll_full_width(int top, int bottom, int moved) {
    out_->scroll_region(top, bottom);
    move_to(moved > 0 ? bottom : top, 0);
    for (int step = 0; step < (moved > 0 ? moved : -moved); ++step) {
        if (moved > 0)
            out_->index();
        else
            out_->reverse_index();
    }
    out_->reset_scroll_region();
    cursor_known_ = false;
}

void TerminalScreen::scroll_window(int top, int left, int bottom, int right, int moved,
                                   uint8_t fill_attribute) {
    cells_.scroll(top, left, bottom, right, moved, fill_attribute);
    enter_screen_mode();
    int height = bottom - top + 1;
    if (left != 0 || right != SCREEN_COLUMNS - 1) {
        repaint_rows(top, bottom, left, right);
        return;
    }
    colour(fill_attribute);
    if (moved == 0 || moved >= height || moved <= -height)
        blank_rows(top, bottom);
    else
        scroll_full_width(top, bottom, moved);
}

void TerminalScreen::redraw() {
    if (!screen_mode_) return;
    out_->forget_attribute();
    repaint_rows(0, SCREEN_ROWS - 1, 0, SCREEN_COLUMNS - 1);
    sync_cursor();
}

void TerminalScreen::before_give_back() {
    // What follows (the shell's prompt) comes after the program's last text.
    if (screen_mode_) sync_cursor();
    out_->forget_attribute();
}

void TerminalScreen::after_child() {
    screen_mode_ = false;
    cursor_known_ = false;
    out_->forget_attribute();
}

}  // namespace con
