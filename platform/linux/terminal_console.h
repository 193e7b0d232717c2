// The console on the process's real standard input and output.
//
// On a terminal: the terminal's top-left 80 x 25 cells are the screen,
// drawn with ANSI sequences from a shadow copy of every cell (so the screen
// can be repainted after the program was stopped and continued); standard
// input is put in raw mode without echo, and the terminal is given back as
// it was on every way out. Elsewhere (a file or a pipe) the bytes go out as
// written and screen controls become line breaks, so the output reads as a
// transcript.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>

#include "platform/api/console_api.h"
#include "platform/core/key_decoder.h"
#include "platform/core/screen_cells.h"

namespace con {

// Receives the terminal's mouse reports that the key decoder takes out of
// the input.
class MouseReportSink {
  public:
    virtual ~MouseReportSink() = default;
    virtual void mouse_report(const term::MouseReport& report) = 0;
};

struct TerminalOptions {
    int input_fd = 0;
    int output_fd = 1;
    int error_fd = 2;
    // -1: find out (isatty, the locale's character set); 0 or 1: as given.
    int output_is_terminal = -1;
    int input_is_terminal = -1;
    int utf8 = -1;
    // Take the terminal back on SIGINT, SIGTERM, SIGHUP, SIGTSTP / SIGCONT
    // and at exit. Only the program's one console does this.
    bool handle_signals = false;
};

constexpr int LONE_ESC_WAIT_MS = 50;
constexpr int KEY_POLL_WAIT_MS = 10;
constexpr size_t OUTPUT_BUFFER_SIZE = 16384;

class TerminalConsole : public ConsoleApi {
  public:
    explicit TerminalConsole(const TerminalOptions& options);
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    void write(const char* bytes, size_t count) override;
    void clear_screen() override;
    void goto_row_col(int row, int column) override;
    void clear_to_end_of_row() override;
    void set_attribute(uint8_t attribute) override { attribute_ = attribute; }
    uint8_t attribute() override { return attribute_; }
    void bios_scroll(int function, int lines, uint8_t fill_attribute, int top, int left, int bottom,
                     int right) override;
    void flush() override;
    bool key_waiting() override;
    int read_key() override;
    void write_error(const char* bytes, size_t count) override;
    void suspend() override;
    void resume() override;

    bool output_is_terminal() const { return output_tty_; }
    bool input_is_terminal() const { return input_tty_; }
    bool utf8() const { return utf8_; }

    // The mouse driver's side of the shared input.
    void set_mouse_sink(MouseReportSink* sink) { mouse_sink_ = sink; }
    void set_mouse_reporting(bool on);
    bool mouse_reporting() const { return mouse_on_ != 0; }
    // Reads what the input holds (keys are queued, mouse reports go to the
    // sink), waiting up to wait_ms for something to come.
    void pump_input(int wait_ms = 0);
    bool input_ended() const { return input_ended_; }

    // Paints the whole screen again from the shadow cells.
    void redraw();
    // Gives the terminal back in its normal mode (flushes first).
    void restore_terminal();

    // Inspection (rows and columns from 1).
    uint8_t char_at(int row, int column) const { return cells_.at(row - 1, column - 1).ch; }
    uint8_t attr_at(int row, int column) const { return cells_.at(row - 1, column - 1).attr; }
    int cursor_row() const { return row_ + 1; }
    int cursor_column() const { return column_ + 1; }
    uint64_t bytes_written() const { return bytes_written_; }

    // Called from the signal handlers (async-signal-safe parts only).
    void signal_restore();  // gives the modes back
    void signal_stop();     // gives them back for a stop
    bool signal_stopped() const { return stopped_ != 0; }
    void signal_retake();  // takes the terminal again after a stop

  private:
    // Output bytes.
    void emit(const char* bytes, size_t count);
    void emit_text(const char* text);
    void emit_number(int value);
    void emit_glyph(uint8_t byte);
    void emit_attribute(uint8_t attribute);
    void emit_cursor_to(int row, int column);
    void sync_cursor();
    void write_fd(int fd, const char* bytes, size_t count);

    // The teletype and the shadow.
    void teletype_byte(uint8_t byte);
    void shadow_line_feed();
    void screen_scroll_up_whole();
    void repaint_rows(int top, int bottom, int left, int right);
    void enter_screen_mode();
    void transcript_byte(uint8_t byte);

    // Input.
    void wait_input(int timeout_ms);
    void read_available();
    void drain_mouse_reports();
    void service_signals();
    void take_terminal();
    void install_signal_handlers();

    int input_fd_;
    int output_fd_;
    int error_fd_;
    bool output_tty_ = false;
    bool input_tty_ = false;
    bool error_tty_ = false;
    bool utf8_ = false;
    bool handles_signals_ = false;

    // The DOS screen.
    ScreenCells cells_;
    int row_ = SCREEN_ROWS - 1;
    int column_ = 0;
    uint8_t attribute_ = 0x07;

    // What the terminal shows. Until the first screen operation the output
    // runs as plain lines at the terminal's own cursor ("line mode").
    bool screen_mode_ = false;
    bool cursor_known_ = false;
    int terminal_row_ = 0;
    int terminal_column_ = 0;
    int terminal_attr_ = -1;  // -1: the terminal's own colours

    // Transcript position when the output is not a terminal.
    int transcript_row_ = 0;
    int transcript_column_ = 0;

    char out_[OUTPUT_BUFFER_SIZE];
    size_t out_length_ = 0;
    uint64_t bytes_written_ = 0;

    // Input.
    term::KeyDecoder decoder_;
    MouseReportSink* mouse_sink_ = nullptr;
    bool input_ended_ = false;
    int64_t last_input_ms_ = 0;

    // Terminal modes (read by the signal handlers).
    struct termios saved_modes_ = {};
    bool have_saved_modes_ = false;
    volatile int raw_on_ = 0;
    volatile int mouse_on_ = 0;
    volatile int colours_changed_ = 0;
    volatile int given_back_ = 0;  // suspend() gave the terminal to a child
    volatile int stopped_ = 0;     // given back for a stop
    volatile int active_ = 0;      // taken for the program, not yet given back at its end
};

}  // namespace con
