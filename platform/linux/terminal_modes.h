// The terminal's modes while the program has it: standard input in raw
// mode without echo, the mouse reports when asked for, and one way of
// giving all of it back, taken by every way out (the program's end, exit(),
// a fatal signal, a stop, a child process). Also the process's signal
// handlers, which reach the one terminal that handles them.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>

namespace con {

// Why the terminal is given back.
enum class GiveBack {
    END,    // the program is done with it
    CHILD,  // a child process runs; resume() takes it again
    STOP,   // SIGTSTP; SIGCONT takes it again
    FATAL,  // a signal ends the program
};

// The part of the program that gives the terminal back in full (its output
// finished first) when the program exits.
class TerminalOwner {
  public:
    virtual ~TerminalOwner() = default;
    virtual void give_back_at_exit() = 0;
};

// Writes every byte unless the output has gone; retries on EINTR and
// waits out EAGAIN. Async-signal-safe.
void write_all(int fd, const char* bytes, size_t count);

// Ctrl+C (SIGINT) while captured is kept for take_interrupt() instead of
// ending the program; capture_interrupts returns the setting before.
bool capture_interrupts(bool on);
bool take_interrupt();

class TerminalModes {
  public:
    TerminalModes(int input_fd, int output_fd, bool input_tty, bool output_tty);
    ~TerminalModes();
    TerminalModes(const TerminalModes&) = delete;
    TerminalModes& operator=(const TerminalModes&) = delete;

    // Raw mode, and the mouse reports if they are on.
    void take();
    // Mouse reports off, colours off, the saved modes back. The one routine
    // for every way out; only async-signal-safe calls.
    void give_back(GiveBack why);
    // SIGCONT: asks for a repaint and takes the terminal again, unless it
    // was given back for good or to a child meanwhile.
    void retake_after_stop();

    void set_mouse_reporting(bool on);
    bool mouse_reporting() const { return mouse_on_ != 0; }
    // The terminal's alternate screen: left on every give-back, entered
    // again when the terminal is taken again.
    void set_alternate_screen(bool on);
    bool alternate_screen() const { return alternate_on_ != 0; }
    // Colours were sent: the give-back resets them.
    void colours_changed() { colours_changed_ = 1; }
    bool stopped() const { return stopped_ != 0; }

    // Makes these modes the ones the signal handlers and the exit handler
    // give back (owner finishes the output at exit).
    void handle_signals(TerminalOwner* owner);
    // True once after SIGCONT took the terminal again (or something else
    // asked for it): the screen needs painting anew.
    bool take_repaint_request();
    void request_repaint() { repaint_wanted_ = 1; }
    // True once after SIGWINCH: the window has another size.
    bool take_resize_request();
    // SIGWINCH's handler.
    void window_changed() { resize_wanted_ = 1; }

    // Standard error shows on the terminal drawn on: from now on the lines
    // written to it while the program has the terminal are held, and
    // give_back writes them (after the modes are back). What does not fit
    // in the hold is lost; a line the same as the one before is held once.
    void hold_errors_for(int error_fd) { hold_fd_ = error_fd; }
    // True when the bytes were held (or dropped); false when they are to
    // be written now.
    bool hold_error(const char* bytes, size_t count);
    // Whether the terminal's cursor stands past the start of its line (the
    // output's side tells, before the give-back): the held lines then start
    // with a line end, so that each begins at column 1.
    void set_cursor_mid_line(bool mid_line) { cursor_mid_line_ = mid_line ? 1 : 0; }

  private:
    int input_fd_;
    int output_fd_;
    bool output_tty_;
    struct termios saved_modes_ = {};
    bool have_saved_modes_ = false;
    // Read and written by the signal handlers.
    volatile sig_atomic_t raw_on_ = 0;
    volatile sig_atomic_t mouse_on_ = 0;
    volatile sig_atomic_t colours_changed_ = 0;
    volatile sig_atomic_t given_back_ = 0;  // to a child
    volatile sig_atomic_t stopped_ = 0;     // for a stop
    volatile sig_atomic_t active_ = 1;      // not yet given back at the end
    volatile sig_atomic_t repaint_wanted_ = 0;
    volatile sig_atomic_t alternate_on_ = 0;
    volatile sig_atomic_t resize_wanted_ = 0;
    volatile sig_atomic_t cursor_mid_line_ = 0;

    void write_held_errors();  // async-signal-safe
    static constexpr size_t HELD_ERROR_BYTES = 16384;
    int hold_fd_ = -1;
    char held_[HELD_ERROR_BYTES] = {};
    volatile sig_atomic_t held_length_ = 0;
    size_t last_line_at_ = 0;  // where the last line held starts
};

}  // namespace con
