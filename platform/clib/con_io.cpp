#include "platform/clib/con_io.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/keys.h"
#include "platform/api/platform.h"

namespace {

// What con_getch gives after the end of standard input: a key, or -1 for
// "report and exit with status 1".
int input_end_key = KEY_ESC;

// A key given back by con_ungetch; -1 when none.
int pushed_back_key = -1;

int format_into(char* buffer, size_t size, const char* format, va_list args) {
    int length = std::vsnprintf(buffer, size, format, args);
    return length;
}

}  // namespace

int con_printf(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = format_into(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(copy);
        return length;
    }
    if (static_cast<size_t>(length) < sizeof small) {
        g_platform->console->write(small, static_cast<size_t>(length));
    } else {
        // Long texts are rare (a formatted path at most); print them in pieces.
        char large[4096];
        int cut = format_into(large, sizeof large, format, copy);
        size_t shown =
            cut < static_cast<int>(sizeof large) ? static_cast<size_t>(cut) : sizeof large - 1;
        g_platform->console->write(large, shown);
    }
    va_end(copy);
    return length;
}

void con_puts(const char* text) { g_platform->console->write(text, std::strlen(text)); }

void con_putc(int c) {
    char byte = static_cast<char>(c);
    g_platform->console->write(&byte, 1);
}

void con_clear_screen() { g_platform->console->clear_screen(); }
void con_goto_row_col(int row, int column) { g_platform->console->goto_row_col(row, column); }
void con_clear_to_end_of_row() { g_platform->console->clear_to_end_of_row(); }
void con_set_attribute(uint8_t attribute) { g_platform->console->set_attribute(attribute); }
void con_bios_scroll(int function, int lines, uint8_t fill_attribute, int top, int left, int bottom,
                     int right) {
    g_platform->console->bios_scroll(function, lines, fill_attribute, top, left, bottom, right);
}
void con_flush() { g_platform->console->flush(); }
void con_suspend() { g_platform->console->suspend(); }
void con_resume() { g_platform->console->resume(); }

int con_eprintf(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int length = format_into(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length > 0) {
        size_t shown = length < static_cast<int>(sizeof buffer) ? static_cast<size_t>(length)
                                                                : sizeof buffer - 1;
        g_platform->console->write_error(buffer, shown);
    }
    return length;
}

bool con_output_unseen() { return g_platform->console->output_unseen(); }

bool con_key_waiting() { return pushed_back_key >= 0 || g_platform->console->key_waiting(); }

int con_getch_or_end() {
    g_platform->console->flush();
    if (pushed_back_key >= 0) {
        int key = pushed_back_key;
        pushed_back_key = -1;
        return key;
    }
    int key = g_platform->console->read_key();
    return key == con::KEY_INPUT_ENDED ? -1 : key;
}

int con_getch() {
    int key = con_getch_or_end();
    if (key >= 0) return key;
    if (input_end_key >= 0) return input_end_key;
    static const char message[] = "Keyboard input ended.\n";
    g_platform->console->write_error(message, sizeof message - 1);
    con_exit(1);
}

bool con_wait_key(int timeout_ms) {
    return pushed_back_key >= 0 || g_platform->console->wait_key(timeout_ms);
}

void con_ungetch(int key) { pushed_back_key = key & 0xFF; }

int con_poll_key() {
    if (pushed_back_key >= 0) {
        int key = pushed_back_key;
        pushed_back_key = -1;
        return key;
    }
    if (!g_platform->console->key_ready()) return -1;
    int key = g_platform->console->read_key();
    return key == con::KEY_INPUT_ENDED ? -1 : key;
}

bool con_capture_interrupts(bool on) { return g_platform->console->capture_interrupts(on); }
bool con_take_interrupt() { return g_platform->console->take_interrupt(); }

void con_set_input_end_key(int key) { input_end_key = key & 0xFF; }
void con_set_input_end_exits() { input_end_key = -1; }

void con_enter_full_screen() { g_platform->console->enter_full_screen(); }
void con_leave_full_screen() { g_platform->console->leave_full_screen(); }

[[noreturn]] void con_exit(int status) {
    g_platform->console->flush();
    g_platform->host->exit_program(status);
    __builtin_unreachable();
}
