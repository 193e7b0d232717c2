// Console output and key reading over the platform handle, as the DOS
// console library offers them.
#pragma once

#include <cstdint>

// Formatted text to the console (a teletype; see con::ConsoleApi::write).
int con_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void con_puts(const char* text);  // no line end added
void con_putc(int c);
void con_clear_screen();
void con_goto_row_col(int row, int column);
void con_clear_to_end_of_row();
void con_set_attribute(uint8_t attribute);
void con_bios_scroll(int function, int lines, uint8_t fill_attribute, int top, int left, int bottom,
                     int right);
void con_flush();
// Gives the terminal back in its normal mode (before a child process runs)
// and takes it again afterwards.
void con_suspend();
void con_resume();
// Formatted text to standard error.
int con_eprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Key test and unechoed key read. What a read gives once standard input has
// ended is set by the program: a key code (the lister: Esc), or the message
// "Keyboard input ended." on standard error and exit status 1 (the installer).
bool con_key_waiting();
// Whether nobody sees the screen while the keys would come from a terminal
// (the lister's output into a file or a pipe): no key is waited for then.
bool con_output_unseen();
int con_getch();
// A key as con_getch reads it, but -1 once standard input has ended,
// whatever the program set for that (a device reading to its end).
int con_getch_or_end();
void con_set_input_end_key(int key);
// Waits up to timeout_ms for a key (see con::ConsoleApi::wait_key).
bool con_wait_key(int timeout_ms);
// Gives one key back: the next con_getch returns it (and con_key_waiting
// says a key waits) before the keyboard is read again.
void con_ungetch(int key);
// The next key if one waits, else -1 (also once input has ended: this read
// never ends the program).
int con_poll_key();
// While captured, Ctrl+C typed on a terminal (an interrupt) does not end the
// program: con_take_interrupt answers whether one came since it last asked.
// con_capture_interrupts returns the setting before.
bool con_capture_interrupts(bool on);
bool con_take_interrupt();
void con_set_input_end_exits();

// Around a full-screen program (the viewer): on a terminal, its alternate
// screen; leaving it shows the normal screen as it was before.
void con_enter_full_screen();
void con_leave_full_screen();

// Ends the program with the status (through the host, which restores the
// terminal).
[[noreturn]] void con_exit(int status);
