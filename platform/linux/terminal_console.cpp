#include "platform/linux/terminal_console.h"

#include <errno.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/core/cp437.h"

namespace con {

namespace {

// The console whose terminal the signal handlers give back and take again.
// A signal handler can reach nothing but static storage.
TerminalConsole* signal_console = nullptr;
volatile sig_atomic_t redraw_pending = 0;

constexpr char MOUSE_ON[] = "\x1b[?1003h\x1b[?1006h";
constexpr char MOUSE_OFF[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
constexpr char COLOURS_OFF[] = "\x1b[0m";

// CGA colour number -> ANSI colour number.
constexpr int ANSI_OF_CGA[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int64_t now_ms() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void write_all(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t done = ::write(fd, bytes, count);
        if (done < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                struct pollfd wait_out = {fd, POLLOUT, 0};
                poll(&wait_out, 1, 100);
                continue;
            }
            return;  // the output is gone; nothing sensible is left to do
        }
        bytes += done;
        count -= static_cast<size_t>(done);
    }
}

// Whether the user's locale (LANG, LC_ALL, LC_CTYPE) is a UTF-8 one. The
// program's own locale is left as it was.
bool locale_is_utf8() {
    char saved[256] = "C";
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    if (current != nullptr && std::strlen(current) < sizeof saved) std::strcpy(saved, current);
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        const char* codeset = nl_langinfo(CODESET);
        utf8 = codeset != nullptr &&
               (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    }
    std::setlocale(LC_CTYPE, saved);
    return utf8;
}

void on_fatal_signal(int signal_number) {
    if (signal_console != nullptr) signal_console->signal_restore();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

void on_stop_signal(int) {
    int saved_errno = errno;
    if (signal_console != nullptr) signal_console->signal_stop();
    signal(SIGTSTP, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(SIGTSTP);
    // Continued (SIGCONT's handler has taken the terminal back), or not
    // stopped at all: an orphaned process group ignores the stop.
    if (signal_console != nullptr && signal_console->signal_stopped()) {
        signal_console->signal_retake();
        redraw_pending = 1;
    }
    struct sigaction again = {};
    again.sa_handler = on_stop_signal;
    again.sa_flags = SA_RESTART;
    sigemptyset(&again.sa_mask);
    sigaction(SIGTSTP, &again, nullptr);
    errno = saved_errno;
}

void on_continue_signal(int) {
    int saved_errno = errno;
    if (signal_console != nullptr) signal_console->signal_retake();
    redraw_pending = 1;
    errno = saved_errno;
}

void restore_at_exit() {
    if (signal_console != nullptr) signal_console->restore_terminal();
}

// Installs handler unless the signal was ignored when the program started
// (nohup, a shell without job control).
void catch_signal(int signal_number, void (*handler)(int)) {
    struct sigaction old_action = {};
    sigaction(signal_number, nullptr, &old_action);
    if (old_action.sa_handler == SIG_IGN) return;
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;  // a poll() still wakes up
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

}  // namespace

TerminalConsole::TerminalConsole(const TerminalOptions& options)
    : input_fd_(options.input_fd), output_fd_(options.output_fd), error_fd_(options.error_fd) {
    output_tty_ =
        options.output_is_terminal < 0 ? isatty(output_fd_) == 1 : options.output_is_terminal == 1;
    input_tty_ =
        options.input_is_terminal < 0 ? isatty(input_fd_) == 1 : options.input_is_terminal == 1;
    error_tty_ = isatty(error_fd_) == 1;
    utf8_ = options.utf8 < 0 ? locale_is_utf8() : options.utf8 == 1;
    // Keys typed on a terminal arrive in the locale's encoding; the bytes of
    // a pipe or a file are the keys as they are.
    term::decoder_init(&decoder_, input_tty_ && utf8_, !input_tty_);
    last_input_ms_ = now_ms();

    if (input_tty_ && tcgetattr(input_fd_, &saved_modes_) == 0) have_saved_modes_ = true;
    if (options.handle_signals) {
        handles_signals_ = true;
        signal_console = this;
        install_signal_handlers();
    }
    take_terminal();
    active_ = 1;
}

TerminalConsole::~TerminalConsole() {
    restore_terminal();
    if (signal_console == this) signal_console = nullptr;
}

void TerminalConsole::install_signal_handlers() {
    catch_signal(SIGINT, on_fatal_signal);
    catch_signal(SIGTERM, on_fatal_signal);
    catch_signal(SIGHUP, on_fatal_signal);
    catch_signal(SIGQUIT, on_fatal_signal);
    // Output into a pipe whose reader has gone ends the program, as usual,
    // but not before the keyboard has been given back.
    catch_signal(SIGPIPE, on_fatal_signal);
    catch_signal(SIGTSTP, on_stop_signal);
    catch_signal(SIGCONT, on_continue_signal);
    std::atexit(restore_at_exit);
}

// ---- terminal modes -------------------------------------------------------

void TerminalConsole::take_terminal() {
    if (have_saved_modes_) {
        struct termios raw = saved_modes_;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
        raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        if (tcsetattr(input_fd_, TCSADRAIN, &raw) == 0) raw_on_ = 1;
    }
    if (mouse_on_ && output_tty_) write_all(output_fd_, MOUSE_ON, sizeof MOUSE_ON - 1);
    given_back_ = 0;
}

void TerminalConsole::signal_stop() {
    signal_restore();
    stopped_ = 1;
}

void TerminalConsole::signal_restore() {
    if (output_tty_) {
        if (mouse_on_) write_all(output_fd_, MOUSE_OFF, sizeof MOUSE_OFF - 1);
        if (colours_changed_) write_all(output_fd_, COLOURS_OFF, sizeof COLOURS_OFF - 1);
    }
    if (raw_on_ && have_saved_modes_) tcsetattr(input_fd_, TCSADRAIN, &saved_modes_);
}

void TerminalConsole::signal_retake() {
    if (!active_ || given_back_) return;
    stopped_ = 0;
    take_terminal();
}

void TerminalConsole::restore_terminal() {
    active_ = 0;
    // The terminal's cursor goes where the program's is, so what follows
    // (the shell's prompt) comes after the program's last text.
    if (output_tty_ && screen_mode_) sync_cursor();
    flush();
    signal_restore();
    raw_on_ = 0;
    colours_changed_ = 0;
    terminal_attr_ = -1;
}

void TerminalConsole::suspend() {
    if (output_tty_ && screen_mode_) sync_cursor();
    flush();
    signal_restore();
    raw_on_ = 0;
    colours_changed_ = 0;
    terminal_attr_ = -1;
    given_back_ = 1;
}

void TerminalConsole::resume() {
    take_terminal();
    // A child wrote to the terminal: go on at its cursor.
    screen_mode_ = false;
    cursor_known_ = false;
    terminal_attr_ = -1;
}

void TerminalConsole::set_mouse_reporting(bool on) {
    if (!output_tty_) return;
    flush();
    if (on)
        write_all(output_fd_, MOUSE_ON, sizeof MOUSE_ON - 1);
    else if (mouse_on_)
        write_all(output_fd_, MOUSE_OFF, sizeof MOUSE_OFF - 1);
    mouse_on_ = on ? 1 : 0;
}

// ---- output bytes ---------------------------------------------------------

void TerminalConsole::write_fd(int fd, const char* bytes, size_t count) {
    write_all(fd, bytes, count);
    if (fd == output_fd_) bytes_written_ += count;
}

void TerminalConsole::flush() {
    if (out_length_ == 0) return;
    write_fd(output_fd_, out_, out_length_);
    out_length_ = 0;
}

void TerminalConsole::emit(const char* bytes, size_t count) {
    if (out_length_ + count > sizeof out_) flush();
    if (count > sizeof out_) {
        write_fd(output_fd_, bytes, count);
        return;
    }
    std::memcpy(out_ + out_length_, bytes, count);
    out_length_ += count;
}

void TerminalConsole::emit_text(const char* text) { emit(text, std::strlen(text)); }

void TerminalConsole::emit_number(int value) {
    char digits[12];
    int length = 0;
    unsigned magnitude = value < 0 ? 0u : static_cast<unsigned>(value);
    do {
        digits[length++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    while (length > 0) emit(&digits[--length], 1);
}

void TerminalConsole::emit_glyph(uint8_t byte) {
    if (byte >= 0x20 && byte < 0x7F) {
        char c = static_cast<char>(byte);
        emit(&c, 1);
        return;
    }
    if (byte == 0) {
        emit(" ", 1);
        return;
    }
    if (utf8_) {
        char encoded[4];
        int length = cp437::utf8_encode(cp437::to_unicode(byte), encoded);
        emit(encoded, static_cast<size_t>(length));
        return;
    }
    // Without UTF-8 the upper half goes out as it is; control bytes (C0, DEL,
    // C1) never reach the terminal raw.
    if (byte >= 0xA0) {
        char c = static_cast<char>(byte);
        emit(&c, 1);
    } else {
        emit("?", 1);
    }
}

void TerminalConsole::emit_attribute(uint8_t attribute) {
    if (terminal_attr_ == attribute) return;
    int foreground = attribute & 0x0F;
    int background = (attribute >> 4) & 0x07;
    emit_text("\x1b[0;");
    emit_number((foreground >= 8 ? 90 : 30) + ANSI_OF_CGA[foreground & 7]);
    emit(";", 1);
    emit_number(40 + ANSI_OF_CGA[background]);
    if (attribute & 0x80) emit(";5", 2);
    emit("m", 1);
    terminal_attr_ = attribute;
    colours_changed_ = 1;
}

void TerminalConsole::emit_cursor_to(int row, int column) {
    emit("\x1b[", 2);
    emit_number(row + 1);
    emit(";", 1);
    emit_number(column + 1);
    emit("H", 1);
    terminal_row_ = row;
    terminal_column_ = column;
    cursor_known_ = true;
}

void TerminalConsole::sync_cursor() {
    if (cursor_known_ && terminal_row_ == row_ && terminal_column_ == column_) return;
    if (cursor_known_ && column_ == 0 && terminal_row_ == row_) {
        emit("\r", 1);
    } else if (cursor_known_ && column_ == 0 && terminal_row_ + 1 == row_) {
        emit("\r\n", 2);
    } else {
        emit_cursor_to(row_, column_);
        return;
    }
    terminal_row_ = row_;
    terminal_column_ = column_;
}

void TerminalConsole::enter_screen_mode() {
    if (screen_mode_) return;
    screen_mode_ = true;
    cursor_known_ = false;
}

// ---- the shadow screen ----------------------------------------------------

// The whole 25-row screen moves up one row (teletype output past the last
// row), inside a scroll region so a taller terminal keeps its other rows.
void TerminalConsole::screen_scroll_up_whole() {
    emit_attribute(attribute_);
    emit_text(
        "\x1b[1;25r\x1b[25;1H\x1b"
        "D\x1b[r");
    cursor_known_ = false;
}

void TerminalConsole::shadow_line_feed() {
    column_ = 0;
    if (row_ < SCREEN_ROWS - 1) {
        ++row_;
        return;
    }
    cells_.scroll(0, 0, SCREEN_ROWS - 1, SCREEN_COLUMNS - 1, 1, attribute_);
    if (output_tty_ && screen_mode_) screen_scroll_up_whole();
}

void TerminalConsole::teletype_byte(uint8_t byte) {
    switch (byte) {
        case '\n':
            // A line feed on the terminal is a new line (carriage return too).
            shadow_line_feed();
            if (!screen_mode_) emit("\n", 1);
            return;
        case '\r':
            column_ = 0;
            if (!screen_mode_) emit("\r", 1);
            return;
        case '\b':
            if (column_ > 0) --column_;
            if (!screen_mode_) emit("\b", 1);
            return;
        case '\a':
            emit("\a", 1);
            return;
        default:
            break;
    }
    cells_.put(row_, column_, byte, attribute_);
    if (screen_mode_) {
        sync_cursor();
        emit_attribute(attribute_);
        emit_glyph(byte);
        // After the last column the terminal's cursor waits to wrap; place
        // it explicitly before the next output.
        if (++terminal_column_ >= SCREEN_COLUMNS) cursor_known_ = false;
    } else {
        if (attribute_ != 0x07 || terminal_attr_ != -1) emit_attribute(attribute_);
        emit_glyph(byte);
    }
    if (++column_ == SCREEN_COLUMNS) {
        shadow_line_feed();
        if (!screen_mode_) emit("\r\n", 2);
    }
}

void TerminalConsole::transcript_byte(uint8_t byte) {
    switch (byte) {
        case '\n':
            if (transcript_row_ < SCREEN_ROWS - 1) ++transcript_row_;
            transcript_column_ = 0;
            break;
        case '\r':
            transcript_column_ = 0;
            break;
        case '\b':
            if (transcript_column_ > 0) --transcript_column_;
            break;
        case '\a':
            break;
        default:
            ++transcript_column_;
    }
}

void TerminalConsole::write(const char* bytes, size_t count) {
    if (!output_tty_) {
        emit(bytes, count);  // files and pipes get the bytes as written
        for (size_t i = 0; i < count; ++i) transcript_byte(static_cast<uint8_t>(bytes[i]));
        return;
    }
    for (size_t i = 0; i < count; ++i) teletype_byte(static_cast<uint8_t>(bytes[i]));
}

void TerminalConsole::clear_screen() {
    cells_.fill(0, 0, SCREEN_ROWS - 1, SCREEN_COLUMNS - 1, attribute_);
    row_ = column_ = 0;
    if (!output_tty_) {
        emit("\n", 1);
        transcript_row_ = transcript_column_ = 0;
        return;
    }
    screen_mode_ = true;
    emit_attribute(attribute_);
    emit_text("\x1b[H\x1b[2J");
    terminal_row_ = terminal_column_ = 0;
    cursor_known_ = true;
}

void TerminalConsole::goto_row_col(int row, int column) {
    row_ = std::clamp(row, 1, SCREEN_ROWS) - 1;
    column_ = std::clamp(column, 1, SCREEN_COLUMNS) - 1;
    if (!output_tty_) {
        if (row_ != transcript_row_ || (column_ == 0 && transcript_column_ != 0)) emit("\n", 1);
        transcript_row_ = row_;
        transcript_column_ = column_;
        return;
    }
    enter_screen_mode();
}

void TerminalConsole::clear_to_end_of_row() {
    cells_.fill(row_, column_, row_, SCREEN_COLUMNS - 1, attribute_);
    if (!output_tty_) return;
    if (screen_mode_) sync_cursor();
    if (screen_mode_ || attribute_ != 0x07 || terminal_attr_ != -1) emit_attribute(attribute_);
    emit_text("\x1b[K");
}

void TerminalConsole::repaint_rows(int top, int bottom, int left, int right) {
    for (int r = top; r <= bottom; ++r) {
        emit_cursor_to(r, left);
        for (int c = left; c <= right; ++c) {
            emit_attribute(cells_.at(r, c).attr);
            emit_glyph(cells_.at(r, c).ch);
        }
        cursor_known_ = false;
    }
}

void TerminalConsole::bios_scroll(int function, int lines, uint8_t fill_attribute, int top,
                                  int left, int bottom, int right) {
    top = std::clamp(top, 1, SCREEN_ROWS) - 1;
    bottom = std::clamp(bottom, 1, SCREEN_ROWS) - 1;
    left = std::clamp(left, 1, SCREEN_COLUMNS) - 1;
    right = std::clamp(right, 1, SCREEN_COLUMNS) - 1;
    if (top > bottom || left > right) return;
    int moved = function == 7 ? -lines : lines;
    cells_.scroll(top, left, bottom, right, moved, fill_attribute);
    if (!output_tty_) return;
    enter_screen_mode();
    int height = bottom - top + 1;
    bool full_width = left == 0 && right == SCREEN_COLUMNS - 1;
    if (!full_width) {
        repaint_rows(top, bottom, left, right);
        return;
    }
    emit_attribute(fill_attribute);
    if (moved == 0 || moved >= height || moved <= -height) {
        for (int r = top; r <= bottom; ++r) {
            emit_cursor_to(r, 0);
            emit_text("\x1b[K");
        }
        return;
    }
    // Scroll region, then index (up) or reverse index (down) at its edge.
    emit("\x1b[", 2);
    emit_number(top + 1);
    emit(";", 1);
    emit_number(bottom + 1);
    emit("r", 1);
    emit_cursor_to(moved > 0 ? bottom : top, 0);
    for (int step = 0; step < (moved > 0 ? moved : -moved); ++step)
        emit(moved > 0 ? "\x1b"
                         "D"
                       : "\x1bM",
             2);
    emit_text("\x1b[r");
    cursor_known_ = false;
}

void TerminalConsole::redraw() {
    if (!output_tty_ || !screen_mode_) return;
    terminal_attr_ = -1;
    repaint_rows(0, SCREEN_ROWS - 1, 0, SCREEN_COLUMNS - 1);
    sync_cursor();
}

void TerminalConsole::write_error(const char* bytes, size_t count) {
    flush();
    write_all(error_fd_, bytes, count);
    if (error_tty_) cursor_known_ = false;
}

// ---- keys -----------------------------------------------------------------

void TerminalConsole::drain_mouse_reports() {
    term::MouseReport report;
    while (term::decoder_pop_mouse(&decoder_, &report))
        if (mouse_sink_ != nullptr) mouse_sink_->mouse_report(report);
}

void TerminalConsole::read_available() {
    int room = term::decoder_key_room(&decoder_) - term::DECODER_EXTRA_KEYS;
    if (room <= 0 || input_ended_) return;  // keys first; the rest stays in the input
    uint8_t bytes[256];
    size_t wanted = std::min(sizeof bytes, static_cast<size_t>(room));
    ssize_t got = ::read(input_fd_, bytes, wanted);
    if (got > 0) {
        term::decoder_feed(&decoder_, bytes, static_cast<size_t>(got));
        drain_mouse_reports();
        last_input_ms_ = now_ms();
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        term::decoder_flush(&decoder_);
        input_ended_ = true;
    }
}

// Waits up to timeout_ms (-1: until something happens) for input and reads
// it; a lone Esc is let out once no further byte came within its wait.
void TerminalConsole::wait_input(int timeout_ms) {
    int wait = timeout_ms;
    bool pending = term::decoder_pending(&decoder_);
    if (pending) {
        int64_t left = last_input_ms_ + LONE_ESC_WAIT_MS - now_ms();
        if (left <= 0) {
            term::decoder_flush(&decoder_);
            return;
        }
        if (wait < 0 || wait > left) wait = static_cast<int>(left);
    }
    struct pollfd input = {input_fd_, POLLIN, 0};
    int ready = poll(&input, 1, wait);
    if (ready > 0) {
        read_available();
    } else if (ready == 0 && pending && now_ms() >= last_input_ms_ + LONE_ESC_WAIT_MS) {
        term::decoder_flush(&decoder_);
    }
}

void TerminalConsole::pump_input(int wait_ms) {
    flush();
    service_signals();
    for (int round = 0; round < 8; ++round) {
        if (term::decoder_key_room(&decoder_) <= term::DECODER_EXTRA_KEYS) {
            // The keys queued first must be read; meanwhile do not spin.
            if (round == 0 && wait_ms > 0) poll(nullptr, 0, wait_ms);
            break;
        }
        struct pollfd input = {input_fd_, POLLIN, 0};
        if (input_ended_ || poll(&input, 1, round == 0 ? wait_ms : 0) <= 0) break;
        read_available();
    }
    if (term::decoder_pending(&decoder_) && now_ms() >= last_input_ms_ + LONE_ESC_WAIT_MS)
        term::decoder_flush(&decoder_);
}

void TerminalConsole::service_signals() {
    if (!redraw_pending || signal_console != this) return;
    redraw_pending = 0;
    cursor_known_ = false;
    redraw();
    flush();
}

bool TerminalConsole::key_waiting() {
    flush();
    service_signals();
    if (decoder_.key_count > 0 || input_ended_) return true;
    wait_input(KEY_POLL_WAIT_MS);
    service_signals();
    return decoder_.key_count > 0 || input_ended_;
}

int TerminalConsole::read_key() {
    flush();
    for (;;) {
        service_signals();
        int key;
        if (term::decoder_pop_key(&decoder_, &key)) return key;
        if (input_ended_) return KEY_INPUT_ENDED;
        wait_input(-1);
    }
}

}  // namespace con
