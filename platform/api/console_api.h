// The text console: an 80 x 25 screen of cells (code page 437 byte and
// attribute) written as a teletype or cell by cell, and the keyboard.
#pragma once

#include <cstddef>
#include <cstdint>

namespace con {

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLUMNS = 80;

// What read_key() returns once standard input has ended.
constexpr int KEY_INPUT_ENDED = -1;

class ConsoleApi {
  public:
    virtual ~ConsoleApi() = default;

    // Teletype output: line feed, carriage return, backspace and bell act as
    // controls; writing past the last row scrolls the screen up. Every other
    // byte is put in the cell at the cursor with the current attribute.
    virtual void write(const char* bytes, size_t count) = 0;
    virtual void clear_screen() = 0;                     // with the current attribute, cursor home
    virtual void goto_row_col(int row, int column) = 0;  // from 1
    virtual void clear_to_end_of_row() = 0;
    virtual void set_attribute(uint8_t attribute) = 0;
    virtual uint8_t attribute() = 0;
    // The video BIOS's scroll-window service: function 6 (up) or 7 (down),
    // by `lines` rows (0 blanks the window), rows and columns from 1,
    // inclusive; the freed rows are blanks in fill_attribute.
    virtual void bios_scroll(int function, int lines, uint8_t fill_attribute, int top, int left,
                             int bottom, int right) = 0;
    virtual void flush() = 0;

    // Keyboard. key_waiting() answers yes once input has ended. Asked again
    // with nothing new in between (no key read, nothing from the mouse), the
    // caller is taken to be waiting for a key: it may then wait for input
    // before it answers. read_key() blocks and returns one byte 0..255 (an
    // extended key is 0, then its scan code at the next read), or
    // KEY_INPUT_ENDED.
    virtual bool key_waiting() = 0;
    // A key test that never waits, for a program busy with other work that
    // only looks whether a key came (a batch program's Ctrl+C check). On a
    // terminal it reads nothing new (type-ahead stays for the program that
    // asks next, and Ctrl+C there is an interrupt, see below).
    virtual bool key_ready() { return key_waiting(); }
    // While captured, Ctrl+C typed on a terminal is kept for take_interrupt
    // instead of ending the program. Returns the setting before.
    virtual bool capture_interrupts(bool on) {
        (void)on;
        return false;
    }
    virtual bool take_interrupt() { return false; }
    virtual int read_key() = 0;
    // Waits up to timeout_ms for a key: true once one waits (or input has
    // ended), false when the time ran out (or a signal came first: the
    // caller looks at its clock and waits again).
    virtual bool wait_key(int timeout_ms) {
        (void)timeout_ms;
        return key_ready();
    }

    // Standard error, unbuffered.
    virtual void write_error(const char* bytes, size_t count) = 0;

    // Give the terminal back in its normal mode (before a child process
    // runs) and take it again afterwards.
    virtual void suspend() = 0;
    virtual void resume() = 0;

    // The screen of a full-screen program (a pager): on a terminal its
    // alternate screen, so that leaving it shows the normal screen as it
    // was. Elsewhere nothing happens.
    virtual void enter_full_screen() {}
    virtual void leave_full_screen() {}

    // Nobody sees the screen: standard output is a file or a pipe while the
    // keys would come from a terminal, so no key is waited for (every read
    // is the end of input). A pager then writes its whole text.
    virtual bool output_unseen() { return false; }
};

}  // namespace con
