// The console on the process's real standard input and output.
//
// The output takes one of two forms, chosen when the console starts: on a
// terminal, the terminal's top-left 80 x 25 cells are the screen
// (TerminalScreen); elsewhere (a file or a pipe, or a terminal whose type
// is unknown or "dumb") the bytes go out as written and screen controls
// become line breaks (TranscriptOutput). The screen's output is held until
// the next key wait (or flush) and sent as its net effect. A window resize
// or a typed Ctrl+L paints the screen again; a window smaller than 80 x 24
// gets a notice, and no key is read until it is large enough. The input is
// read through the key decoder, its mouse reports handed to the mouse
// driver; a terminal is put in raw mode and given back on every way out
// (TerminalModes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/api/console_api.h"
#include "platform/core/ansi_writer.h"
#include "platform/core/key_decoder.h"
#include "platform/linux/console_output.h"
#include "platform/linux/terminal_modes.h"

namespace con {

// Receives the terminal's mouse reports that the key decoder takes out of
// the input.
class MouseReportSink {
  public:
    virtual ~MouseReportSink() = default;
    virtual void mouse_report(const term::MouseReport& report) = 0;
    // Reports received and not yet shown to the program.
    virtual bool reports_pending() const = 0;
    // Wheel notches are to be Up and Down keys in the key queue.
    virtual bool wheel_notches_are_keys() const = 0;
};

struct TerminalOptions {
    int input_fd = 0;
    int output_fd = 1;
    int error_fd = 2;
    // -1: find out (isatty, the locale's character set); 0 or 1: as given.
    int output_is_terminal = -1;
    int input_is_terminal = -1;
    int utf8 = -1;
    // Without UTF-8: the terminal's character set (nullptr: ASCII).
    const char* codeset = nullptr;
    // The terminal's type, as TERM gives it; nullptr or "dumb" (or empty)
    // gets no escape sequences.
    const char* term = "xterm";
    // When the output is not a terminal but the input is one, nobody sees
    // a prompt: the input counts as ended from the start (keys from a pipe
    // are read all the same).
    bool no_keys_for_unseen_output = false;
    // Esc typed in front of a key may be that key with Alt, as terminals
    // send Alt. Not so inside GNU screen (inside_gnu_screen): while the
    // program reports the mouse, screen holds a lone Esc back until the
    // next byte comes and then sends both at once, so there Esc and a key
    // are always Esc and then the key.
    bool esc_may_be_alt = true;
    // Take the terminal back on SIGINT, SIGTERM, SIGHUP, SIGTSTP / SIGCONT
    // and at exit. Only the program's one console does this.
    bool handle_signals = false;
};

constexpr int LONE_ESC_WAIT_MS = 50;

// Whether GNU screen is the terminal, by the session name it gives its
// programs in STY. Screen run inside tmux hands on tmux's TMUX as well;
// STY still names the terminal the program talks to.
bool inside_gnu_screen(const char* sty);

class TerminalConsole : public ConsoleApi, private TerminalOwner {
  public:
    explicit TerminalConsole(const TerminalOptions& options);
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    void write(const char* bytes, size_t count) override { output_->write(bytes, count); }
    void clear_screen() override { output_->clear_screen(); }
    void goto_row_col(int row, int column) override;
    void clear_to_end_of_row() override { output_->clear_to_end_of_row(); }
    void set_attribute(uint8_t attribute) override { output_->set_attribute(attribute); }
    uint8_t attribute() override { return output_->attribute(); }
    void bios_scroll(int function, int lines, uint8_t fill_attribute, int top, int left, int bottom,
                     int right) override;
    void flush() override;
    // Answers at once when a key is queued, input has ended, the mouse
    // driver has reports still to replay, or something happened just
    // before: the first test after a key read, and the two after a mouse
    // answer the program acts on (a caller that ends its loop on a mouse
    // event tests for a key once more before it acts). Else the program is
    // waiting for a key: it sleeps until input comes (keys or mouse
    // reports) or a signal asks for a repaint, bounded only by a pending
    // Esc's wait.
    bool key_waiting() override;
    bool key_ready() override;
    bool capture_interrupts(bool on) override { return con::capture_interrupts(on); }
    bool take_interrupt() override { return con::take_interrupt(); }
    int read_key() override;
    bool wait_key(int timeout_ms) override;
    void write_error(const char* bytes, size_t count) override;
    void suspend() override;
    void resume() override;
    void enter_full_screen() override;
    void leave_full_screen() override;
    bool output_unseen() override { return output_unseen_; }

    bool output_is_terminal() const { return output_tty_; }
    // The screen is drawn with escape sequences (a terminal of a known type).
    bool draws_screen() const { return screen_; }
    bool input_is_terminal() const { return input_tty_; }
    bool utf8() const { return utf8_; }

    // The mouse driver's side of the shared input.
    void set_mouse_sink(MouseReportSink* sink) { mouse_sink_ = sink; }
    void set_mouse_reporting(bool on);
    bool mouse_reporting() const { return modes_.mouse_reporting(); }
    // Reads what the input holds (keys are queued, mouse reports go to the
    // sink), waiting up to wait_ms for something to come.
    void pump_input(int wait_ms = 0);
    bool input_ended() const { return input_ended_; }
    // The mouse driver gave the program something to act on: the next two
    // key tests answer without waiting.
    void input_acted_on() { checks_before_waiting_ = 2; }

    // Paints the whole screen again from the shadow cells.
    void redraw() { output_->redraw(); }
    // Gives the terminal back in its normal mode (flushes first).
    void restore_terminal() { give_back(GiveBack::END); }

    // Inspection (rows and columns from 1).
    uint8_t char_at(int row, int column) const {
        return output_->cells().at(row - 1, column - 1).ch;
    }
    uint8_t attr_at(int row, int column) const {
        return output_->cells().at(row - 1, column - 1).attr;
    }
    int cursor_row() const { return output_->row() + 1; }
    int cursor_column() const { return output_->column() + 1; }

  private:
    void give_back_at_exit() override { give_back(GiveBack::END); }
    void give_back(GiveBack why);
    void wait_input(int timeout_ms);
    int poll_input(int timeout_ms);
    void read_available();
    void drain_mouse_reports();
    void flush_lone_esc_if_due();
    bool service_signals();
    void fit_window();
    void show_small_window_notice();
    size_t take_out_repaint_keys(uint8_t* bytes, size_t count);

    int input_fd_;
    int output_fd_;
    int error_fd_;
    bool output_tty_;
    bool input_tty_;
    bool error_tty_;
    bool screen_;
    cp437::GlyphTable glyphs_;  // filled as utf8_ is decided
    bool utf8_;
    bool handles_signals_;
    int window_rows_ = SCREEN_ROWS;
    int window_columns_ = SCREEN_COLUMNS;

    TerminalModes modes_;
    ansi::AnsiWriter out_;
    std::unique_ptr<ConsoleOutput> output_;

    term::KeyDecoder decoder_;
    MouseReportSink* mouse_sink_ = nullptr;
    bool input_ended_ = false;
    bool output_unseen_ = false;
    int64_t last_input_ms_ = 0;
    // Key tests still to answer without waiting for input.
    int checks_before_waiting_ = 1;
};

}  // namespace con
