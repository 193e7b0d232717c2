// The console's output on a terminal: a teletype over the 80 x 25 cells,
// drawn in the terminal's top-left corner with ANSI sequences. The cells are
// the shadow of what the terminal shows, so the screen can be painted again
// after a stop. Until the first screen operation the output runs as plain
// lines at the terminal's own cursor ("line mode").
#pragma once

#include "platform/core/ansi_writer.h"
#include "platform/linux/console_output.h"
#include "platform/linux/terminal_modes.h"

namespace con {

class TerminalScreen : public ConsoleOutput {
  public:
    TerminalScreen(ansi::AnsiWriter* out, TerminalModes* modes) : out_(out), modes_(modes) {}

    void write(const char* bytes, size_t count) override;
    void clear_screen() override;
    void goto_cell(int row, int column) override;
    void clear_to_end_of_row() override;
    void scroll_window(int top, int left, int bottom, int right, int moved,
                       uint8_t fill_attribute) override;
    void redraw() override;
    void before_give_back() override;
    void after_child() override;
    void error_written() override { cursor_known_ = false; }

  private:
    void teletype_byte(uint8_t byte);
    bool teletype_control(uint8_t byte);
    void line_feed();
    void scroll_up_whole();
    void repaint_rows(int top, int bottom, int left, int right);
    void blank_rows(int top, int bottom);
    void scroll_full_width(int top, int bottom, int moved);
    void colour(uint8_t attribute);
    void move_to(int row, int column);
    void sync_cursor();
    void enter_screen_mode();

    ansi::AnsiWriter* out_;
    TerminalModes* modes_;
    bool screen_mode_ = false;
    // Where the terminal's cursor is, when known.
    bool cursor_known_ = false;
    int terminal_row_ = 0;
    int terminal_column_ = 0;
};

}  // namespace con
