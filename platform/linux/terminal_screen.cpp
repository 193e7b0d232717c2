#include "platform/linux/terminal_screen.h"

#include <algorithm>

namespace con {

namespace {

constexpr int LAST_COLUMN = SCREEN_COLUMNS - 1;
// Unchanged cells in a row shorter than this are sent again rather than
// skipped with a cursor move.
constexpr int SKIP_AT_LEAST = 6;
constexpr uint8_t NORMAL = 0x07;
constexpr uint8_t REVERSE = 0x70;

bool same(const ScreenCell& a, const ScreenCell& b) { return a.ch == b.ch && a.attr == b.attr; }

bool blank(const ScreenCell& cell) { return cell.ch == ' ' || cell.ch == 0; }

int screen_rows_for(int window_rows) {
    return std::clamp(window_rows, SCREEN_ROWS - 1, SCREEN_ROWS);
}

}  // namespace

TerminalScreen::TerminalScreen(ansi::AnsiWriter* out, TerminalModes* modes, int rows)
    : out_(out), modes_(modes), window_rows_(rows), rows_(screen_rows_for(rows)) {}

void TerminalScreen::colour(uint8_t attribute) {
    if (out_->attribute(attribute)) modes_->colours_changed();
}

void TerminalScreen::move_to(int row, int column) {
    if (cursor_known_ && terminal_row_ == row && terminal_column_ == column) return;
    if (cursor_known_ && column == 0 && terminal_row_ == row) {
        out_->bytes("\r", 1);
    } else if (cursor_known_ && column == 0 && terminal_row_ + 1 == row) {
        out_->bytes("\r\n", 2);
    } else {
        out_->cursor_to(row, column);
    }
    terminal_row_ = row;
    terminal_column_ = column;
    cursor_known_ = true;
}

// The terminal's cursor where the program's is, when that row is shown.
void TerminalScreen::sync_cursor() {
    if (row_ < rows_) move_to(row_, column_);
}

// The first screen operation without a clear: from here on the terminal
// is taken to show the cells, and only what changes is drawn.
void TerminalScreen::enter_screen_mode() {
    if (screen_mode_) return;
    screen_mode_ = true;
    shown_ = cells_;
    shown_valid_ = true;
    cursor_known_ = false;
}

// ---- teletype ---------------------------------------------------------------

void TerminalScreen::line_feed() {
    column_ = 0;
    int last = screen_mode_ ? rows_ - 1 : SCREEN_ROWS - 1;
    if (row_ < last) {
        ++row_;
        return;
    }
    cells_.scroll(0, 0, last, LAST_COLUMN, 1, attribute_);
    row_ = last;
    if (screen_mode_) note_scroll(0, last, 1, attribute_);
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

// Line mode: the byte goes out at once, at the terminal's own cursor.
void TerminalScreen::line_mode_byte(uint8_t byte) {
    if (attribute_ != NORMAL || out_->current_attribute() != ansi::OWN_COLOURS) colour(attribute_);
    out_->glyph(byte);
}

void TerminalScreen::teletype_byte(uint8_t byte) {
    if (teletype_control(byte)) return;
    cells_.put(row_, column_, byte, attribute_);
    if (!screen_mode_) line_mode_byte(byte);
    if (++column_ == SCREEN_COLUMNS) {
        line_feed();
        if (!screen_mode_) out_->bytes("\r\n", 2);
    }
}

void TerminalScreen::write(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) teletype_byte(static_cast<uint8_t>(bytes[i]));
}

// ---- screen operations --------------------------------------------------------

void TerminalScreen::clear_screen() {
    if (!alternate_ && !screen_mode_) {
        // Plain lines so far, the cursor where they ended: as many line
        // feeds as the window has rows less one scroll exactly the rows
        // above the cursor into the terminal's history.
        if (column_ != 0) out_->bytes("\r\n", 2);
        for (int k = 1; k < window_rows_; ++k) out_->bytes("\n", 1);
        cursor_known_ = false;
    } else if (!alternate_) {
        present();
        scroll_into_history();
    }
    cells_.fill(0, 0, SCREEN_ROWS - 1, LAST_COLUMN, attribute_);
    row_ = column_ = 0;
    screen_mode_ = true;
    pending_ = PendingScroll{};
    shown_valid_ = false;
    clear_attribute_ = attribute_;
}

// On the normal screen the rows in use go up into the terminal's history
// rather than being erased.
void TerminalScreen::scroll_into_history() {
    int used = rows_;
    while (used > 0) {
        bool empty = true;
        for (int c = 0; c < SCREEN_COLUMNS && empty; ++c) {
            const ScreenCell& cell = shown_.at(used - 1, c);
            empty = blank(cell) && cell.attr == NORMAL;
        }
        if (!empty) break;
        --used;
    }
    if (used == 0) return;
    colour(NORMAL);
    scroll_terminal(0, rows_ - 1, used);
    shown_.scroll(0, 0, rows_ - 1, LAST_COLUMN, used, NORMAL);
}

void TerminalScreen::goto_cell(int row, int column) {
    row_ = row;
    column_ = column;
    enter_screen_mode();
}

void TerminalScreen::clear_to_end_of_row() {
    cells_.fill(row_, column_, row_, LAST_COLUMN, attribute_);
    if (screen_mode_) return;
    if (attribute_ != NORMAL || out_->current_attribute() != ansi::OWN_COLOURS) colour(attribute_);
    out_->clear_to_end_of_row();
}

void TerminalScreen::scroll_window(int top, int left, int bottom, int right, int moved,
                                   uint8_t fill_attribute) {
    cells_.scroll(top, left, bottom, right, moved, fill_attribute);
    enter_screen_mode();
    if (left == 0 && right == LAST_COLUMN && moved != 0)
        note_scroll(top, bottom, moved, fill_attribute);
}

// ---- sending the net effect ---------------------------------------------------

void TerminalScreen::note_scroll(int top, int bottom, int moved, uint8_t fill) {
    if (pending_.active &&
        (pending_.top != top || pending_.bottom != bottom || pending_.fill != fill))
        apply_pending_scroll();
    if (!pending_.active) pending_ = PendingScroll{true, top, bottom, 0, fill};
    pending_.moved += moved;
}

// The terminal's rows top..bottom move by `moved` (up when > 0): a scroll
// region, then index (up) or reverse index (down) at its edge. A region of
// the whole window goes without one, so rows leaving its top go into the
// terminal's history.
void TerminalScreen::scroll_terminal(int top, int bottom, int moved) {
    bool region = top != 0 || bottom != window_rows_ - 1;
    if (region) out_->scroll_region(top, bottom);
    cursor_known_ = false;
    move_to(moved > 0 ? bottom : top, 0);
    for (int step = 0; step < (moved > 0 ? moved : -moved); ++step) {
        if (moved > 0)
            out_->index();
        else
            out_->reverse_index();
    }
    if (region) out_->reset_scroll_region();
    cursor_known_ = false;
}

void TerminalScreen::apply_pending_scroll() {
    PendingScroll scroll = pending_;
    pending_ = PendingScroll{};
    int height = scroll.bottom - scroll.top + 1;
    // Nothing left of the old rows: drawing them is no dearer.
    if (!scroll.active || scroll.moved == 0 || scroll.moved >= height || -scroll.moved >= height)
        return;
    if (!shown_valid_ || scroll.bottom >= rows_) return;
    colour(scroll.fill);
    scroll_terminal(scroll.top, scroll.bottom, scroll.moved);
    shown_.scroll(scroll.top, 0, scroll.bottom, LAST_COLUMN, scroll.moved, scroll.fill);
}

void TerminalScreen::clear_terminal(uint8_t attribute) {
    colour(attribute);
    if (window_rows_ > rows_)
        out_->clear_top_rows(rows_);  // the rows below the screen stay
    else
        out_->clear_screen();
    shown_.fill(0, 0, SCREEN_ROWS - 1, LAST_COLUMN, attribute);
    shown_valid_ = true;
    terminal_row_ = terminal_column_ = 0;
    cursor_known_ = true;
}

// Cells from..to of the row as the cells have them; runs that the terminal
// already shows are skipped when that is cheaper.
void TerminalScreen::paint_cells(int row, int from, int to) {
    int c = from;
    while (c <= to) {
        if (same(cells_.at(row, c), shown_.at(row, c))) {
            int end = c;
            while (end <= to && same(cells_.at(row, end), shown_.at(row, end))) ++end;
            bool here = cursor_known_ && terminal_row_ == row && terminal_column_ == c;
            if (end > to || !here || end - c >= SKIP_AT_LEAST) {
                c = end;
                continue;
            }
        }
        move_to(row, c);
        const ScreenCell& cell = cells_.at(row, c);
        colour(cell.attr);
        out_->glyph(cell.ch);
        shown_.put(row, c, cell.ch, cell.attr);
        // After the last column the terminal's cursor waits to wrap.
        if (++terminal_column_ >= SCREEN_COLUMNS) cursor_known_ = false;
        ++c;
    }
}

// What changed in the row; a blank end of the row in one attribute is
// erased to the end of the terminal's row (not in reverse video, which
// an erase does not keep).
void TerminalScreen::paint_row(int row) {
    int first = 0;
    while (first < SCREEN_COLUMNS && same(cells_.at(row, first), shown_.at(row, first))) ++first;
    if (first == SCREEN_COLUMNS) return;
    int last = LAST_COLUMN;
    while (same(cells_.at(row, last), shown_.at(row, last))) --last;
    uint8_t tail_attribute = cells_.at(row, LAST_COLUMN).attr;
    int tail = SCREEN_COLUMNS;
    while (tail > 0 && blank(cells_.at(row, tail - 1)) &&
           cells_.at(row, tail - 1).attr == tail_attribute)
        --tail;
    if (tail > last || tail_attribute == REVERSE) {
        paint_cells(row, first, last);
        return;
    }
    if (first < tail) paint_cells(row, first, tail - 1);
    move_to(row, tail);
    colour(tail_attribute);
    out_->clear_to_end_of_row();
    shown_.fill(row, tail, row, LAST_COLUMN, tail_attribute);
}

void TerminalScreen::present() {
    if (!screen_mode_) return;
    if (!shown_valid_) {
        pending_ = PendingScroll{};
        clear_terminal(clear_attribute_);
    } else {
        apply_pending_scroll();
    }
    for (int r = 0; r < rows_; ++r) paint_row(r);
    sync_cursor();
}

void TerminalScreen::redraw() {
    if (!screen_mode_) return;
    shown_valid_ = false;
    clear_attribute_ = NORMAL;
    cursor_known_ = false;
    out_->forget_attribute();
}

void TerminalScreen::window_resized(int rows, int columns) {
    (void)columns;
    window_rows_ = rows;
    rows_ = screen_rows_for(rows);
    if (screen_mode_ && row_ >= rows_) {
        // The cursor's row stays on the screen: the rest moves up.
        int up = row_ - (rows_ - 1);
        cells_.scroll(0, 0, SCREEN_ROWS - 1, LAST_COLUMN, up, attribute_);
        row_ -= up;
    }
    redraw();
}

// ---- the terminal's screens ---------------------------------------------------

void TerminalScreen::enter_full_screen() {
    if (alternate_) return;
    present();
    colour(NORMAL);
    out_->flush();
    saved_ = SavedScreen{cells_, shown_, row_, column_, attribute_, screen_mode_, shown_valid_};
    modes_->set_alternate_screen(true);
    alternate_ = true;
    screen_mode_ = true;
    shown_.fill(0, 0, SCREEN_ROWS - 1, LAST_COLUMN, NORMAL);
    shown_valid_ = true;
    pending_ = PendingScroll{};
    cursor_known_ = false;
}

void TerminalScreen::leave_full_screen() {
    if (!alternate_) return;
    out_->flush();
    modes_->set_alternate_screen(false);
    alternate_ = false;
    cells_ = saved_.cells;
    shown_ = saved_.shown;
    row_ = saved_.row;
    column_ = saved_.column;
    attribute_ = saved_.attribute;
    screen_mode_ = saved_.screen_mode;
    shown_valid_ = saved_.shown_valid;
    pending_ = PendingScroll{};
    // The terminal put back its cursor as it was; its colours are the
    // terminal's own again, whatever it restored.
    cursor_known_ = false;
    out_->forget_attribute();
    colour(NORMAL);
}

void TerminalScreen::before_give_back() {
    // What follows (the shell's prompt) comes after the program's last text.
    present();
    out_->forget_attribute();
    modes_->set_cursor_mid_line(column_ != 0);
}

void TerminalScreen::after_child() {
    screen_mode_ = false;
    cursor_known_ = false;
    pending_ = PendingScroll{};
    out_->forget_attribute();
}

}  // namespace con
