// The console's output on a terminal: a teletype over the 80 x 25 cells,
// drawn in the terminal's top-left corner with ANSI sequences. Until the
// first screen operation the output runs as plain lines at the terminal's
// own cursor ("line mode"). Once a screen is drawn, the operations change
// the cells only; present() then sends the difference between the cells
// and what the terminal shows (kept as a second set of cells), the
// full-width scrolls made meanwhile as one scroll. So the screen can be
// painted again at any time (after a stop, a resize, Ctrl+L), and a burst
// of steps costs no more than its result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/ansi_writer.h"
#include "platform/linux/console_output.h"
#include "platform/linux/terminal_modes.h"

namespace con {

class TerminalScreen : public ConsoleOutput {
  public:
    TerminalScreen(ansi::AnsiWriter* out, TerminalModes* modes, int rows);

    void write(const char* bytes, size_t count) override;
    void clear_screen() override;
    void goto_cell(int row, int column) override;
    void clear_to_end_of_row() override;
    void scroll_window(int top, int left, int bottom, int right, int moved,
                       uint8_t fill_attribute) override;
    void present() override;
    void redraw() override;
    void window_resized(int rows, int columns) override;
    bool screen_drawn() const override { return screen_mode_; }
    void enter_full_screen() override;
    void leave_full_screen() override;
    void before_give_back() override;
    void after_child() override;
    void error_written() override { cursor_known_ = false; }

  private:
    // The full-width scrolls of one region since the last present().
    struct PendingScroll {
        bool active = false;
        int top = 0;
        int bottom = 0;
        int moved = 0;
        uint8_t fill = 0x07;
    };
    // What the normal screen holds while the alternate one is shown.
    struct SavedScreen {
        ScreenCells cells;
        ScreenCells shown;
        int row = 0;
        int column = 0;
        uint8_t attribute = 0x07;
        bool screen_mode = false;
        bool shown_valid = false;
    };

    void teletype_byte(uint8_t byte);
    bool teletype_control(uint8_t byte);
    void line_mode_byte(uint8_t byte);
    void line_feed();
    void note_scroll(int top, int bottom, int moved, uint8_t fill);
    void apply_pending_scroll();
    void scroll_terminal(int top, int bottom, int moved);
    void clear_terminal(uint8_t attribute);
    void scroll_into_history();
    void paint_row(int row);
    void paint_cells(int row, int from, int to);
    void colour(uint8_t attribute);
    void move_to(int row, int column);
    void sync_cursor();
    void enter_screen_mode();

    ansi::AnsiWriter* out_;
    TerminalModes* modes_;
    int window_rows_;
    int rows_;  // the screen's rows on the terminal: the window's, up to 25
    bool screen_mode_ = false;
    bool alternate_ = false;
    // What the terminal shows of the screen; when not valid, present()
    // clears the screen first.
    ScreenCells shown_;
    bool shown_valid_ = false;
    uint8_t clear_attribute_ = 0x07;
    PendingScroll pending_;
    SavedScreen saved_;
    // Where the terminal's cursor is, when known.
    bool cursor_known_ = false;
    int terminal_row_ = 0;
    int terminal_column_ = 0;
};

}  // namespace con
