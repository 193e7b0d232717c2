#include "platform/linux/terminal_console.h"

#include <errno.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>

#include "platform/linux/terminal_screen.h"
#include "platform/linux/transcript_output.h"

namespace con {

namespace {

int64_t now_ms() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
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

// Whether two descriptors are the same terminal device.
bool same_terminal(int a, int b) {
    struct stat first, second;
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISCHR(first.st_mode) &&
           S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev;
}

bool is_terminal(int given, int fd) { return given < 0 ? isatty(fd) == 1 : given == 1; }

void write_to_fd(void* fd, const char* bytes, size_t count) {
    write_all(*static_cast<const int*>(fd), bytes, count);
}

}  // namespace

TerminalConsole::TerminalConsole(const TerminalOptions& options)
    : input_fd_(options.input_fd),
      output_fd_(options.output_fd),
      error_fd_(options.error_fd),
      output_tty_(is_terminal(options.output_is_terminal, options.output_fd)),
      input_tty_(is_terminal(options.input_is_terminal, options.input_fd)),
      error_tty_(isatty(options.error_fd) == 1),
      utf8_(options.utf8 < 0 ? locale_is_utf8() : options.utf8 == 1),
      modes_(options.input_fd, options.output_fd, input_tty_, output_tty_),
      out_(write_to_fd, &output_fd_, utf8_) {
    if (output_tty_)
        output_ = std::make_unique<TerminalScreen>(&out_, &modes_);
    else
        output_ = std::make_unique<TranscriptOutput>(&out_);
    // Keys typed on a terminal arrive in the locale's encoding; the bytes of
    // a pipe or a file are the keys as they are.
    term::decoder_init(&decoder_, input_tty_ && utf8_, !input_tty_);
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

void TerminalConsole::set_mouse_reporting(bool on) {
    if (!output_tty_) return;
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

// After a stop and continue the terminal shows something else: paint it.
void TerminalConsole::service_signals() {
    if (!modes_.take_repaint_request()) return;
    output_->redraw();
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
