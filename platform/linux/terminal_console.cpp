#include "platform/linux/terminal_console.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/linux/locale_glyphs.h"
#include "platform/linux/terminal_screen.h"
#include "platform/linux/transcript_output.h"

namespace con {

namespace {

int64_t now_ms() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

constexpr uint8_t CTRL_L = 0x0C;

bool is_terminal(int given, int fd) { return given < 0 ? isatty(fd) == 1 : given == 1; }

// A terminal type that understands the ANSI sequences.
bool term_draws(const char* term) {
    return term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

// The window's size; one that cannot be read, or reads as 0 (a serial
// line, a pseudo-terminal opened without a size), counts as 80 x 25.
void read_window_size(int fd, int* rows, int* columns) {
    struct winsize size = {};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        *rows = SCREEN_ROWS;
        *columns = SCREEN_COLUMNS;
        return;
    }
    *rows = size.ws_row;
    *columns = size.ws_col;
}

bool window_fits(int rows, int columns) {
    return rows >= SCREEN_ROWS - 1 && columns >= SCREEN_COLUMNS;
}

bool decide_utf8(const TerminalOptions& options, cp437::GlyphTable* glyphs) {
    char codeset[64] = "";
    bool utf8 = options.utf8 < 0 ? locale_is_utf8(codeset, sizeof codeset) : options.utf8 == 1;
    if (options.utf8 == 0 && options.codeset != nullptr)
        std::snprintf(codeset, sizeof codeset, "%s", options.codeset);
    build_glyph_table(utf8 ? nullptr : codeset, glyphs);
    return utf8;
}

bool input_counts_as_ended(const TerminalOptions& options, bool output_tty, bool input_tty) {
    return options.no_keys_for_unseen_output && !output_tty && input_tty;
}

// Whether two descriptors are the same terminal device.
bool same_terminal(int a, int b) {
    struct stat first, second;
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISCHR(first.st_mode) &&
           S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev;
}

void write_to_fd(void* fd, const char* bytes, size_t count) {
    write_all(*static_cast<const int*>(fd), bytes, count);
}

}  // namespace

bool inside_gnu_screen(const char* sty) { return sty != nullptr && sty[0] != '\0'; }

TerminalConsole::TerminalConsole(const TerminalOptions& options)
    : input_fd_(options.input_fd),
      output_fd_(options.output_fd),
      error_fd_(options.error_fd),
      output_tty_(is_terminal(options.output_is_terminal, options.output_fd)),
      input_tty_(is_terminal(options.input_is_terminal, options.input_fd)),
      error_tty_(isatty(options.error_fd) == 1),
      screen_(output_tty_ && term_draws(options.term)),
      utf8_(decide_utf8(options, &glyphs_)),
      handles_signals_(options.handle_signals),
      modes_(options.input_fd, options.output_fd,
             input_tty_ && !input_counts_as_ended(options, output_tty_, input_tty_), screen_),
      out_(write_to_fd, &output_fd_, utf8_) {
    if (!utf8_) out_.set_glyph_table(&glyphs_);
    if (screen_) read_window_size(output_fd_, &window_rows_, &window_columns_);
    if (screen_)
        output_ = std::make_unique<TerminalScreen>(&out_, &modes_, window_rows_);
    else
        output_ = std::make_unique<TranscriptOutput>(&out_);
    input_ended_ = input_counts_as_ended(options, output_tty_, input_tty_);
    output_unseen_ = input_ended_;
    // Keys typed on a terminal arrive in the locale's encoding; the bytes of
    // a pipe or a file are the keys as they are.
    // Esc in front of a key is the Alt key only when typed on a terminal
    // that sends Esc as it comes.
    term::decoder_init(&decoder_, input_tty_ && utf8_, !input_tty_,
                       input_tty_ && options.esc_may_be_alt);
    last_input_ms_ = now_ms();
    if (options.handle_signals) modes_.handle_signals(this);
    if (output_tty_ && error_tty_ && same_terminal(options.output_fd, options.error_fd))
        modes_.hold_errors_for(options.error_fd);
    modes_.take();
}

TerminalConsole::~TerminalConsole() { give_back(GiveBack::END); }

// Every way out that is not a signal handler: the output finished, then
// the modes given back.
void TerminalConsole::give_back(GiveBack why) {
    output_->before_give_back();
    flush();
    modes_.give_back(why);
}

void TerminalConsole::suspend() { give_back(GiveBack::CHILD); }

void TerminalConsole::resume() {
    modes_.take();
    output_->after_child();
}

void TerminalConsole::flush() {
    output_->present();
    out_.flush();
}

void TerminalConsole::enter_full_screen() {
    flush();
    output_->enter_full_screen();
}

void TerminalConsole::leave_full_screen() {
    output_->leave_full_screen();
    flush();
}

void TerminalConsole::set_mouse_reporting(bool on) {
    if (!screen_) return;
    flush();
    modes_.set_mouse_reporting(on);
}

void TerminalConsole::goto_row_col(int row, int column) {
    output_->goto_cell(std::clamp(row, 1, SCREEN_ROWS) - 1,
                       std::clamp(column, 1, SCREEN_COLUMNS) - 1);
}

void TerminalConsole::bios_scroll(int function, int lines, uint8_t fill_attribute, int top,
                                  int left, int bottom, int right) {
    top = std::clamp(top, 1, SCREEN_ROWS) - 1;
    bottom = std::clamp(bottom, 1, SCREEN_ROWS) - 1;
    left = std::clamp(left, 1, SCREEN_COLUMNS) - 1;
    right = std::clamp(right, 1, SCREEN_COLUMNS) - 1;
    if (top > bottom || left > right) return;
    output_->scroll_window(top, left, bottom, right, function == 7 ? -lines : lines,
                           fill_attribute);
}

void TerminalConsole::write_error(const char* bytes, size_t count) {
    if (modes_.hold_error(bytes, count)) return;
    flush();
    write_all(error_fd_, bytes, count);
    if (error_tty_) output_->error_written();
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
        got = static_cast<ssize_t>(take_out_repaint_keys(bytes, static_cast<size_t>(got)));
        // An Esc whose wait ran out before these bytes came is a lone Esc,
        // not the Alt key of the next byte.
        flush_lone_esc_if_due();
        decoder_.wheel_keys = mouse_sink_ != nullptr && mouse_sink_->wheel_notches_are_keys();
        term::decoder_feed(&decoder_, bytes, static_cast<size_t>(got));
        drain_mouse_reports();
        last_input_ms_ = now_ms();
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        term::decoder_flush(&decoder_);
        input_ended_ = true;
    }
}

void TerminalConsole::flush_lone_esc_if_due() {
    if (term::decoder_pending(&decoder_) && now_ms() >= last_input_ms_ + LONE_ESC_WAIT_MS)
        term::decoder_flush(&decoder_);
}

// Polls the input for up to timeout_ms (-1: no limit). The signals that ask
// for a repaint are held back while their requests are served, and let in
// only inside the wait: one that comes just before it still ends the wait.
// 0 when a repaint was served instead of waiting.
int TerminalConsole::poll_input(int timeout_ms) {
    sigset_t repaint_signals;
    sigset_t before;
    sigemptyset(&repaint_signals);
    sigaddset(&repaint_signals, SIGCONT);
    sigaddset(&repaint_signals, SIGWINCH);
    sigprocmask(SIG_BLOCK, &repaint_signals, &before);
    bool repainted = service_signals();
    int ready = 0;
    if (!repainted || timeout_ms == 0) {
        struct pollfd input = {input_fd_, POLLIN, 0};
        struct timespec limit = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
        ready = ppoll(&input, 1, timeout_ms < 0 ? nullptr : &limit, &before);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return ready;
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
    int ready = poll_input(wait);
    if (ready > 0)
        read_available();
    else if (ready == 0 && pending)
        flush_lone_esc_if_due();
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
    flush_lone_esc_if_due();
}

// Ctrl+L typed on a terminal asks for a repaint; it is no key.
size_t TerminalConsole::take_out_repaint_keys(uint8_t* bytes, size_t count) {
    if (!input_tty_ || !screen_) return count;
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] == CTRL_L)
            modes_.request_repaint();
        else
            bytes[kept++] = bytes[i];
    }
    return kept;
}

// After a stop and continue, a resize or Ctrl+L the terminal shows
// something else: paint it. A window too small is waited out first.
bool TerminalConsole::service_signals() {
    bool paint = false;
    if (modes_.take_resize_request()) {
        read_window_size(output_fd_, &window_rows_, &window_columns_);
        if (window_fits(window_rows_, window_columns_))
            output_->window_resized(window_rows_, window_columns_);
        paint = true;
    }
    if (modes_.take_repaint_request()) {
        output_->redraw();
        paint = true;
    }
    fit_window();
    if (paint) flush();
    return paint;
}

void TerminalConsole::show_small_window_notice() {
    char notice[96];
    int length = std::snprintf(notice, sizeof notice,
                               "\x1b[0m\x1b[H\x1b[2JPlease make the window at least %d x %d.",
                               SCREEN_COLUMNS, SCREEN_ROWS - 1);
    // One line, however narrow the window.
    int shown = std::min(length, 11 + std::max(window_columns_ - 1, 1));
    out_.flush();
    write_all(output_fd_, notice, static_cast<size_t>(shown));
    out_.forget_attribute();
}

// The screen needs 80 x 24. Smaller, a notice asks for more, and nothing
// is read until the window has grown (SIGWINCH); then the screen comes.
void TerminalConsole::fit_window() {
    if (!handles_signals_ || !output_->screen_drawn()) return;
    if (window_fits(window_rows_, window_columns_)) return;
    sigset_t resize;
    sigset_t before;
    sigemptyset(&resize);
    sigaddset(&resize, SIGWINCH);
    sigprocmask(SIG_BLOCK, &resize, &before);
    sigset_t waiting = before;
    sigdelset(&waiting, SIGWINCH);
    while (!window_fits(window_rows_, window_columns_)) {
        show_small_window_notice();
        while (!modes_.take_resize_request()) ppoll(nullptr, 0, nullptr, &waiting);
        read_window_size(output_fd_, &window_rows_, &window_columns_);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    output_->window_resized(window_rows_, window_columns_);
    flush();
}

bool TerminalConsole::key_waiting() {
    flush();
    service_signals();
    if (decoder_.key_count > 0 || input_ended_) return true;
    bool waiting_for_a_key =
        checks_before_waiting_ == 0 && (mouse_sink_ == nullptr || !mouse_sink_->reports_pending());
    wait_input(waiting_for_a_key ? -1 : 0);
    service_signals();
    if (checks_before_waiting_ > 0) --checks_before_waiting_;
    return decoder_.key_count > 0 || input_ended_;
}

bool TerminalConsole::key_ready() {
    if (!input_tty_) pump_input(0);
    return decoder_.key_count > 0 || input_ended_;
}

bool TerminalConsole::wait_key(int timeout_ms) {
    flush();
    service_signals();
    if (decoder_.key_count > 0 || input_ended_) return true;
    wait_input(timeout_ms < 0 ? 0 : timeout_ms);
    service_signals();
    return decoder_.key_count > 0 || input_ended_;
}

int TerminalConsole::read_key() {
    flush();
    checks_before_waiting_ = std::max(checks_before_waiting_, 1);
    for (;;) {
        service_signals();
        int key;
        if (term::decoder_pop_key(&decoder_, &key)) return key;
        if (input_ended_) return KEY_INPUT_ENDED;
        wait_input(-1);
    }
}

}  // namespace con
