#include "platform/linux/terminal_modes.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/core/ansi_writer.h"
#include "platform/linux/crash_signals.h"
#include "platform/linux/scratch_room.h"

namespace con {

namespace {

// The terminal the signal handlers give back and take again, and what
// finishes its output at exit. A signal handler reaches static storage only.
TerminalModes* signal_modes = nullptr;
TerminalOwner* exit_owner = nullptr;

void write_sequence(int fd, const char* sequence) {
    size_t length = 0;
    while (sequence[length] != '\0') ++length;
    write_all(fd, sequence, length);
}

void give_back_for_good() {
    if (signal_modes != nullptr) signal_modes->give_back(GiveBack::FATAL);
}

void on_fatal_signal(int signal_number) {
    give_back_for_good();
    scratch::remove_scratch_files();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

void catch_signal(int signal_number, void (*handler)(int), bool unless_ignored);

// While interrupts are captured (a batch program runs), Ctrl+C asks the
// program instead of ending it.
volatile sig_atomic_t interrupts_captured = 0;
volatile sig_atomic_t interrupt_pending = 0;

void on_interrupt(int signal_number) {
    if (interrupts_captured) {
        interrupt_pending = 1;
        return;
    }
    on_fatal_signal(signal_number);
}

// Stops the process as SIGTSTP would, the terminal given back meanwhile.
void on_stop_signal(int) {
    int saved_errno = errno;
    if (signal_modes != nullptr) signal_modes->give_back(GiveBack::STOP);
    signal(SIGTSTP, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(SIGTSTP);
    // Continued (SIGCONT's handler has taken the terminal back), or not
    // stopped at all: an orphaned process group ignores the stop.
    if (signal_modes != nullptr && signal_modes->stopped()) signal_modes->retake_after_stop();
    catch_signal(SIGTSTP, on_stop_signal, false);
    errno = saved_errno;
}

void on_continue_signal(int) {
    int saved_errno = errno;
    if (signal_modes != nullptr) signal_modes->retake_after_stop();
    errno = saved_errno;
}

void on_window_change(int) {
    if (signal_modes != nullptr) signal_modes->window_changed();
}

void give_back_at_exit() {
    if (exit_owner != nullptr) exit_owner->give_back_at_exit();
}

// Installs handler; unless reinstalling, not for a signal that was ignored
// when the program started (nohup, a shell without job control).
void catch_signal(int signal_number, void (*handler)(int), bool unless_ignored) {
    if (unless_ignored) {
        struct sigaction old_action = {};
        sigaction(signal_number, nullptr, &old_action);
        if (old_action.sa_handler == SIG_IGN) return;
    }
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;  // a poll() still wakes up
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

}  // namespace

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

bool capture_interrupts(bool on) {
    bool before = interrupts_captured != 0;
    interrupts_captured = on ? 1 : 0;
    if (!on) interrupt_pending = 0;
    return before;
}

bool take_interrupt() {
    if (!interrupt_pending) return false;
    interrupt_pending = 0;
    return true;
}

TerminalModes::TerminalModes(int input_fd, int output_fd, bool input_tty, bool output_tty)
    : input_fd_(input_fd), output_fd_(output_fd), output_tty_(output_tty) {
    if (input_tty && tcgetattr(input_fd_, &saved_modes_) == 0) have_saved_modes_ = true;
}

void TerminalModes::take() {
    if (have_saved_modes_) {
        struct termios raw = saved_modes_;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
        raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        if (tcsetattr(input_fd_, TCSADRAIN, &raw) == 0) raw_on_ = 1;
    }
    if (alternate_on_ && output_tty_) write_sequence(output_fd_, ansi::ALTERNATE_SCREEN_ON);
    if (mouse_on_ && output_tty_) write_sequence(output_fd_, ansi::MOUSE_REPORTS_ON);
    given_back_ = 0;
}

void TerminalModes::give_back(GiveBack why) {
    if (output_tty_) {
        if (mouse_on_) write_sequence(output_fd_, ansi::MOUSE_REPORTS_OFF);
        // The normal screen comes back with the colours it had; they are
        // reset all the same.
        if (alternate_on_) write_sequence(output_fd_, ansi::ALTERNATE_SCREEN_OFF);
        if (colours_changed_ || alternate_on_) write_sequence(output_fd_, ansi::COLOURS_OFF);
        // A fault may come in the middle of any output.
        if (why == GiveBack::FATAL) write_sequence(output_fd_, ansi::CURSOR_SHOWN);
    }
    if (raw_on_ && have_saved_modes_) tcsetattr(input_fd_, TCSADRAIN, &saved_modes_);
    raw_on_ = 0;
    colours_changed_ = 0;
    if (why == GiveBack::END || why == GiveBack::FATAL) alternate_on_ = 0;
    if (why == GiveBack::END) active_ = 0;
    if (why == GiveBack::CHILD) given_back_ = 1;
    if (why == GiveBack::STOP) stopped_ = 1;
    write_held_errors();
}

bool TerminalModes::hold_error(const char* bytes, size_t count) {
    if (hold_fd_ < 0 || !active_ || given_back_ || stopped_) return false;
    size_t length = static_cast<size_t>(held_length_);
    if (length > 0 && length - last_line_at_ == count &&
        std::memcmp(held_ + last_line_at_, bytes, count) == 0)
        return true;
    if (count > HELD_ERROR_BYTES - length) return true;
    std::memcpy(held_ + length, bytes, count);
    last_line_at_ = length;
    // The length grows once the bytes are in place, for a signal's give-back.
    held_length_ = static_cast<sig_atomic_t>(length + count);
    return true;
}

void TerminalModes::write_held_errors() {
    size_t length = static_cast<size_t>(held_length_);
    if (hold_fd_ < 0 || length == 0) return;
    held_length_ = 0;
    last_line_at_ = 0;
    // A prompt's text ("... press the space bar ") leaves the cursor in its
    // line: the first held line starts a line of its own.
    if (cursor_mid_line_) write_all(hold_fd_, "\n", 1);
    cursor_mid_line_ = 0;
    write_all(hold_fd_, held_, length);
}

void TerminalModes::retake_after_stop() {
    repaint_wanted_ = 1;
    if (!active_ || given_back_) return;
    stopped_ = 0;
    take();
}

void TerminalModes::set_mouse_reporting(bool on) {
    if (!output_tty_) return;
    if (on)
        write_sequence(output_fd_, ansi::MOUSE_REPORTS_ON);
    else if (mouse_on_)
        write_sequence(output_fd_, ansi::MOUSE_REPORTS_OFF);
    mouse_on_ = on ? 1 : 0;
}

void TerminalModes::set_alternate_screen(bool on) {
    if (!output_tty_ || on == (alternate_on_ != 0)) return;
    write_sequence(output_fd_, on ? ansi::ALTERNATE_SCREEN_ON : ansi::ALTERNATE_SCREEN_OFF);
    alternate_on_ = on ? 1 : 0;
}

void TerminalModes::handle_signals(TerminalOwner* owner) {
    signal_modes = this;
    exit_owner = owner;
    catch_signal(SIGINT, on_interrupt, true);
    catch_signal(SIGTERM, on_fatal_signal, true);
    catch_signal(SIGHUP, on_fatal_signal, true);
    catch_signal(SIGQUIT, on_fatal_signal, true);
    // Output into a pipe whose reader has gone ends the program, as usual,
    // but not before the keyboard has been given back.
    catch_signal(SIGPIPE, on_fatal_signal, true);
    catch_signal(SIGTSTP, on_stop_signal, true);
    catch_signal(SIGCONT, on_continue_signal, true);
    catch_signal(SIGWINCH, on_window_change, true);
    catch_crash_signals(give_back_for_good);
    std::atexit(give_back_at_exit);
}

TerminalModes::~TerminalModes() {
    if (signal_modes != this) return;
    signal_modes = nullptr;
    exit_owner = nullptr;
}

bool TerminalModes::take_resize_request() {
    if (!resize_wanted_) return false;
    resize_wanted_ = 0;
    return true;
}

bool TerminalModes::take_repaint_request() {
    if (!repaint_wanted_) return false;
    repaint_wanted_ = 0;
    return true;
}

}  // namespace con
