// The output half of the console on the standard streams, in one of two
// forms chosen when the console starts: the screen drawn on a terminal, or
// a transcript for a file or a pipe. Rows and columns from 0, already
// inside the screen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/api/console_api.h"
#include "platform/core/screen_cells.h"

namespace con {

class ConsoleOutput {
  public:
    virtual ~ConsoleOutput() = default;

    virtual void write(const char* bytes, size_t count) = 0;
    virtual void clear_screen() = 0;
    virtual void goto_cell(int row, int column) = 0;
    virtual void clear_to_end_of_row() = 0;
    // The window's rows move up (moved > 0) or down; see ScreenCells::scroll.
    virtual void scroll_window(int top, int left, int bottom, int right, int moved,
                               uint8_t fill_attribute) = 0;
    // The rest concerns a terminal only; elsewhere there is nothing to do.
    // Sends what the screen operations since the last call changed, as its
    // net effect (the console calls it when its output is flushed).
    virtual void present() {}
    // Paints the whole screen again.
    virtual void redraw() {}
    // The window is now rows x columns (at least 24 x 80): the screen uses
    // its top rows, up to 25, and is painted again.
    virtual void window_resized(int rows, int columns) {
        (void)rows;
        (void)columns;
    }
    // Whether a screen is drawn (not plain lines): it needs a window of
    // 80 x 24 at least.
    virtual bool screen_drawn() const { return false; }
    // The terminal's alternate screen, for a full-screen program; leaving
    // it shows the normal screen as it was.
    virtual void enter_full_screen() {}
    virtual void leave_full_screen() {}
    // Before the terminal is given back: its cursor goes where the
    // program's is, and its colours count as its own again.
    virtual void before_give_back() {}
    // After a child process wrote to the terminal: go on at its cursor.
    virtual void after_child() {}
    // Standard error was written to the same terminal.
    virtual void error_written() {}

    void set_attribute(uint8_t attribute) { attribute_ = attribute; }
    uint8_t attribute() const { return attribute_; }
    const ScreenCells& cells() const { return cells_; }
    int row() const { return row_; }
    int column() const { return column_; }

  protected:
    ScreenCells cells_;
    int row_ = SCREEN_ROWS - 1;
    int column_ = 0;
    uint8_t attribute_ = 0x07;
};

}  // namespace con
