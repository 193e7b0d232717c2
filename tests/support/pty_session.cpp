#include "tests/support/pty_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/core/cp437.h"

namespace ptytest {

namespace {

int64_t now_ms() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string utf8_of(uint32_t ch) {
    char bytes[4];
    int length = cp437::utf8_encode(ch, bytes);
    return std::string(bytes, static_cast<size_t>(length));
}

std::vector<int> numbers_of(const std::string& parameters) {
    std::vector<int> numbers;
    int value = 0;
    bool any = false;
    for (char c : parameters) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            any = true;
        } else if (c == ';') {
            numbers.push_back(any ? value : -1);
            value = 0;
            any = false;
        }
    }
    numbers.push_back(any ? value : -1);
    return numbers;
}

int number_or(const std::vector<int>& numbers, size_t index, int fallback) {
    if (index >= numbers.size() || numbers[index] < 0) return fallback;
    return numbers[index];
}

enum ParserState { GROUND, ESCAPE, CSI };

}  // namespace

// ---- VtScreen ---------------------------------------------------------------

VtScreen::VtScreen(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      cells_(static_cast<size_t>(rows),
             std::vector<Cell>(static_cast<size_t>(columns), Cell{' ', -1, -1, false})),
      bottom_(rows - 1) {}

void VtScreen::erase(int row, int from, int to) {
    for (int c = from; c <= to && c < columns_; ++c)
        cells_[static_cast<size_t>(row)][static_cast<size_t>(c)] = Cell{' ', -1, bg_, false};
}

void VtScreen::scroll_up(int top, int bottom, int count) {
    for (int step = 0; step < count; ++step) {
        if (top == 0 && !alternate_) {
            std::string text;
            for (const Cell& cell : cells_[0]) text += utf8_of(cell.ch);
            text.erase(text.find_last_not_of(' ') + 1);
            scrollback_.push_back(text);
        }
        for (int r = top; r < bottom; ++r)
            cells_[static_cast<size_t>(r)] = cells_[static_cast<size_t>(r) + 1];
        erase(bottom, 0, columns_ - 1);
    }
}

void VtScreen::scroll_down(int top, int bottom, int count) {
    for (int step = 0; step < count; ++step) {
        for (int r = bottom; r > top; --r)
            cells_[static_cast<size_t>(r)] = cells_[static_cast<size_t>(r) - 1];
        erase(top, 0, columns_ - 1);
    }
}

void VtScreen::line_feed() {
    wrap_pending_ = false;
    if (row_ == bottom_)
        scroll_up(top_, bottom_, 1);
    else if (row_ < rows_ - 1)
        ++row_;
}

void VtScreen::reverse_line_feed() {
    wrap_pending_ = false;
    if (row_ == top_)
        scroll_down(top_, bottom_, 1);
    else if (row_ > 0)
        --row_;
}

void VtScreen::put(uint32_t ch) {
    if (wrap_pending_) {
        column_ = 0;
        line_feed();
    }
    cells_[static_cast<size_t>(row_)][static_cast<size_t>(column_)] = Cell{ch, fg_, bg_, reverse_};
    if (column_ == columns_ - 1)
        wrap_pending_ = true;
    else
        ++column_;
}

void VtScreen::sgr() {
    std::vector<int> numbers = numbers_of(parameters_);
    for (int number : numbers) {
        if (number <= 0) {
            fg_ = bg_ = -1;
            reverse_ = false;
        } else if (number == 7) {
            reverse_ = true;
        } else if (number == 27) {
            reverse_ = false;
        } else if ((number >= 30 && number <= 37) || (number >= 90 && number <= 97)) {
            fg_ = number;
        } else if (number == 39) {
            fg_ = -1;
        } else if ((number >= 40 && number <= 47) || (number >= 100 && number <= 107)) {
            bg_ = number;
        } else if (number == 49) {
            bg_ = -1;
        }
    }
}

void VtScreen::set_mode(bool on) {
    if (parameters_.empty() || parameters_[0] != '?') return;
    for (int number : numbers_of(parameters_.substr(1))) {
        if (number == 1003 || number == 1002) mouse_motion_ = on;
        if (number == 1000) mouse_buttons_ = on;
        if (number == 1006) mouse_sgr_ = on;
        if (number == 1049) switch_screen(on);
    }
}

// 1049: the cursor saved and the alternate screen shown, cleared; back on
// the normal screen as it was, the cursor restored.
void VtScreen::switch_screen(bool alternate) {
    if (alternate == alternate_) return;
    if (alternate) {
        saved_row_ = row_;
        saved_column_ = column_;
    }
    std::swap(cells_, other_cells_);
    if (cells_.empty()) cells_ = other_cells_;
    alternate_ = alternate;
    if (alternate) {
        for (int r = 0; r < rows_; ++r)
            for (Cell& cell : cells_[static_cast<size_t>(r)]) cell = Cell{' ', -1, -1, false};
    } else {
        row_ = saved_row_;
        column_ = saved_column_;
    }
    wrap_pending_ = false;
}

void VtScreen::resize(int rows, int columns) {
    for (std::vector<std::vector<Cell>>* screen : {&cells_, &other_cells_}) {
        if (screen->empty()) continue;
        screen->resize(static_cast<size_t>(rows));
        for (std::vector<Cell>& row : *screen)
            row.resize(static_cast<size_t>(columns), Cell{' ', -1, -1, false});
    }
    rows_ = rows;
    columns_ = columns;
    top_ = 0;
    bottom_ = rows - 1;
    row_ = std::min(row_, rows - 1);
    column_ = std::min(column_, columns - 1);
    wrap_pending_ = false;
}

void VtScreen::control_sequence(char final) {
    std::vector<int> numbers = numbers_of(parameters_);
    int first = number_or(numbers, 0, 1);
    switch (final) {
        case 'H':
        case 'f':
            row_ = std::clamp(number_or(numbers, 0, 1), 1, rows_) - 1;
            column_ = std::clamp(number_or(numbers, 1, 1), 1, columns_) - 1;
            wrap_pending_ = false;
            break;
        case 'A':
            row_ = std::max(row_ - first, 0);
            wrap_pending_ = false;
            break;
        case 'B':
            row_ = std::min(row_ + first, rows_ - 1);
            wrap_pending_ = false;
            break;
        case 'C':
            column_ = std::min(column_ + first, columns_ - 1);
            wrap_pending_ = false;
            break;
        case 'D':
            column_ = std::max(column_ - first, 0);
            wrap_pending_ = false;
            break;
        case 'J': {
            int mode = number_or(numbers, 0, 0);
            if (mode == 2 || mode == 3) {
                for (int r = 0; r < rows_; ++r) erase(r, 0, columns_ - 1);
            } else if (mode == 0) {
                erase(row_, column_, columns_ - 1);
                for (int r = row_ + 1; r < rows_; ++r) erase(r, 0, columns_ - 1);
            } else if (mode == 1) {
                for (int r = 0; r < row_; ++r) erase(r, 0, columns_ - 1);
                erase(row_, 0, column_);
            }
            break;
        }
        case 'K': {
            int mode = number_or(numbers, 0, 0);
            if (mode == 0) erase(row_, column_, columns_ - 1);
            if (mode == 1) erase(row_, 0, column_);
            if (mode == 2) erase(row_, 0, columns_ - 1);
            break;
        }
        case 'm':
            sgr();
            break;
        case 'r': {
            int top = number_or(numbers, 0, 1);
            int bottom = number_or(numbers, 1, rows_);
            if (top < bottom && bottom <= rows_) {
                top_ = top - 1;
                bottom_ = bottom - 1;
            } else {
                top_ = 0;
                bottom_ = rows_ - 1;
            }
            row_ = column_ = 0;
            wrap_pending_ = false;
            break;
        }
        case 'S':
            scroll_up(top_, bottom_, first);
            break;
        case 'T':
            scroll_down(top_, bottom_, first);
            break;
        case 'h':
            set_mode(true);
            break;
        case 'l':
            set_mode(false);
            break;
        default:
            break;
    }
}

void VtScreen::feed(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t byte = static_cast<uint8_t>(bytes[i]);
        if (state_ == ESCAPE) {
            state_ = GROUND;
            if (byte == '[') {
                state_ = CSI;
                parameters_.clear();
            } else if (byte == 'D') {
                line_feed();
            } else if (byte == 'M') {
                reverse_line_feed();
            } else if (byte == 'E') {
                column_ = 0;
                line_feed();
            }
            continue;
        }
        if (state_ == CSI) {
            if (byte >= 0x20 && byte <= 0x3F) {
                parameters_.push_back(static_cast<char>(byte));
            } else {
                state_ = GROUND;
                if (byte >= 0x40 && byte <= 0x7E) control_sequence(static_cast<char>(byte));
            }
            continue;
        }
        if (utf8_needed_ > 0) {
            if ((byte & 0xC0) == 0x80) {
                utf8_point_ = (utf8_point_ << 6) | (byte & 0x3F);
                if (--utf8_needed_ == 0) put(utf8_point_);
                continue;
            }
            utf8_needed_ = 0;
            put(0xFFFD);
        }
        switch (byte) {
            case 0x1B:
                state_ = ESCAPE;
                break;
            case '\r':
                column_ = 0;
                wrap_pending_ = false;
                break;
            case '\n':
                line_feed();
                break;
            case '\b':
                if (column_ > 0) --column_;
                wrap_pending_ = false;
                break;
            case '\a':
                ++bells_;
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) break;
                if (byte < 0x80) {
                    put(byte);
                } else if (byte >= 0xC2 && byte <= 0xDF) {
                    utf8_point_ = byte & 0x1F;
                    utf8_needed_ = 1;
                } else if (byte >= 0xE0 && byte <= 0xEF) {
                    utf8_point_ = byte & 0x0F;
                    utf8_needed_ = 2;
                } else if (byte >= 0xF0 && byte <= 0xF4) {
                    utf8_point_ = byte & 0x07;
                    utf8_needed_ = 3;
                } else {
                    put(0xFFFD);
                }
        }
    }
}

std::string VtScreen::row_text(int row) const {
    std::string text;
    for (const Cell& cell : cells_[static_cast<size_t>(row - 1)]) text += utf8_of(cell.ch);
    return text;
}

std::string VtScreen::row_trimmed(int row) const {
    std::string text = row_text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

uint32_t VtScreen::char_at(int row, int column) const {
    return cells_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)].ch;
}

int VtScreen::foreground_at(int row, int column) const {
    return cells_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)].fg;
}

int VtScreen::background_at(int row, int column) const {
    return cells_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)].bg;
}

bool VtScreen::reverse_at(int row, int column) const {
    return cells_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)].reverse;
}

bool VtScreen::shows(const std::string& text) const {
    for (int r = 1; r <= rows_; ++r)
        if (row_text(r).find(text) != std::string::npos) return true;
    return false;
}

std::string VtScreen::dump() const {
    std::string all;
    for (int r = 1; r <= rows_; ++r) all += row_trimmed(r) + "\n";
    return all;
}

// ---- PtySession -------------------------------------------------------------

PtySession::PtySession() = default;

void PtySession::set_size(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    if (master_ < 0) {
        // A window without a size is drawn on as if it had 25 x 80.
        screen_ = VtScreen(rows > 0 ? rows : 25, columns > 0 ? columns : 80);
        return;
    }
    read_for(50, 20);  // what came before belongs to the old size
    screen_.resize(rows, columns);
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
}

PtySession::~PtySession() {
    kill_all();
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
}

void PtySession::kill_all() {
    if (leader_pid_ > 0 && !reaped_) {
        if (program_pid_ > 0) kill(program_pid_, SIGKILL);
        kill(leader_pid_, SIGKILL);
        int status = 0;
        waitpid(leader_pid_, &status, 0);
        reaped_ = true;
    }
}

bool PtySession::launch(const std::function<void()>& run_child) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(columns_);
    // The terminal's modes are read before the program can change them.
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    tcgetattr(slave_, &initial_modes_);
    std::fflush(nullptr);
    pid_t leader = fork();
    if (leader < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (leader == 0) {
        // The session leader plays the shell: the program gets its own
        // process group in the terminal's foreground, so job control works.
        close(report[0]);
        close(master_);
        if (login_tty(slave_) != 0) _exit(126);
        int go[2];
        if (pipe(go) != 0) _exit(126);
        pid_t program = fork();
        if (program == 0) {
            close(report[1]);
            close(go[1]);
            setpgid(0, 0);
            char byte;
            while (read(go[0], &byte, 1) < 0 && errno == EINTR) {
            }
            close(go[0]);
            run_child();
            _exit(127);
        }
        close(go[0]);
        if (program < 0) _exit(126);
        setpgid(program, program);
        ::signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(0, program);
        ::signal(SIGHUP, SIG_IGN);
        ::signal(SIGINT, SIG_IGN);
        ::signal(SIGQUIT, SIG_IGN);
        ::signal(SIGTSTP, SIG_IGN);
        ssize_t ignored = write(go[1], "g", 1);
        close(go[1]);
        ignored = write(report[1], &program, sizeof program);
        (void)ignored;
        close(report[1]);
        int status = 0;
        while (waitpid(program, &status, 0) < 0)
            if (errno != EINTR) _exit(126);
        if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
        if (WIFSIGNALED(status)) _exit(128 + WTERMSIG(status));
        _exit(125);
    }
    leader_pid_ = leader;
    reaped_ = false;
    close(report[1]);
    struct pollfd wait_report = {report[0], POLLIN, 0};
    pid_t program = -1;
    if (poll(&wait_report, 1, 5000) > 0 &&
        read(report[0], &program, sizeof program) == sizeof program)
        program_pid_ = program;
    close(report[0]);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    return program_pid_ > 0;
}

bool PtySession::start(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment, const std::string& cwd) {
    std::vector<std::string> argv_text;
    argv_text.push_back(program);
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    return launch([&]() {
        std::vector<char*> argv;
        for (std::string& text : argv_text) argv.push_back(text.data());
        argv.push_back(nullptr);
        std::vector<std::string> env_text = environment;
        std::vector<char*> envp;
        for (std::string& text : env_text) envp.push_back(text.data());
        envp.push_back(nullptr);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    });
}

bool PtySession::start_function(const std::function<int()>& body) {
    return launch([&]() {
        int status = body();
        std::fflush(nullptr);
        std::exit(status);  // the program's own exit, with its atexit work
    });
}

void PtySession::send(const std::string& bytes) {
    size_t done = 0;
    int64_t give_up = now_ms() + 2000;
    while (done < bytes.size() && now_ms() < give_up) {
        ssize_t wrote = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (wrote > 0) {
            done += static_cast<size_t>(wrote);
        } else {
            read_for(10, 10);  // let the program's output drain
        }
    }
}

std::string PtySession::read_for(int timeout_ms, int quiet_ms) {
    std::string fresh;
    int64_t deadline = now_ms() + timeout_ms;
    int64_t last_data = -1;
    for (;;) {
        int64_t now = now_ms();
        if (now >= deadline) break;
        if (last_data >= 0 && now - last_data >= quiet_ms) break;
        int wait = static_cast<int>(deadline - now);
        if (last_data >= 0)
            wait = std::min<int>(wait, static_cast<int>(quiet_ms - (now - last_data)));
        struct pollfd input = {master_, POLLIN, 0};
        int ready = poll(&input, 1, std::max(wait, 1));
        if (ready <= 0) continue;
        char buffer[4096];
        ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got > 0) {
            fresh.append(buffer, static_cast<size_t>(got));
            screen_.feed(buffer, static_cast<size_t>(got));
            last_data = now_ms();
        } else if (got < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        }
    }
    output_ += fresh;
    return fresh;
}

bool PtySession::wait_for_text(const std::string& text, int timeout_ms) {
    int64_t deadline = now_ms() + timeout_ms;
    while (!screen_.shows(text)) {
        if (now_ms() >= deadline) return false;
        read_for(20, 20);
    }
    return true;
}

bool PtySession::wait_for_output(const std::string& bytes, int timeout_ms) {
    int64_t deadline = now_ms() + timeout_ms;
    while (output_.find(bytes) == std::string::npos) {
        if (now_ms() >= deadline) return false;
        read_for(20, 20);
    }
    return true;
}

bool PtySession::has_exited() {
    if (reaped_) return true;
    int status = 0;
    if (waitpid(leader_pid_, &status, WNOHANG) != leader_pid_) return false;
    reaped_ = true;
    read_for(50, 20);
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

int PtySession::wait_exit(int timeout_ms) {
    if (reaped_) return exit_status_;
    int64_t deadline = now_ms() + timeout_ms;
    for (;;) {
        if (has_exited()) return exit_status_;
        if (now_ms() >= deadline) {
            kill_all();
            return -1;
        }
        read_for(10, 10);  // keep the terminal's output flowing
    }
}

namespace {

// The fields of /proc/<pid>/stat after the command name.
std::vector<std::string> stat_fields(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    size_t close_paren = text.rfind(')');
    std::vector<std::string> fields;
    if (close_paren == std::string::npos) return fields;
    std::istringstream rest(text.substr(close_paren + 1));
    std::string field;
    while (rest >> field) fields.push_back(field);
    return fields;
}

}  // namespace

bool PtySession::wait_stopped(int timeout_ms) {
    int64_t deadline = now_ms() + timeout_ms;
    for (;;) {
        std::vector<std::string> fields = stat_fields(program_pid_);
        if (!fields.empty() && fields[0] == "T") return true;
        if (now_ms() >= deadline) return false;
        read_for(10, 10);
    }
}

long PtySession::cpu_ticks() const {
    std::vector<std::string> fields = stat_fields(program_pid_);
    // utime and stime are fields 14 and 15 of the whole line.
    if (fields.size() < 13) return -1;
    return std::atol(fields[11].c_str()) + std::atol(fields[12].c_str());
}

long long PtySession::cpu_nanoseconds() const {
    std::ifstream file("/proc/" + std::to_string(program_pid_) + "/schedstat");
    long long on_cpu = -1;
    if (!(file >> on_cpu)) return -1;
    return on_cpu;
}

long long PtySession::wakeups() const {
    std::ifstream file("/proc/" + std::to_string(program_pid_) + "/status");
    std::string line;
    const std::string field = "voluntary_ctxt_switches:";
    while (std::getline(file, line))
        if (line.compare(0, field.size(), field) == 0)
            return std::atoll(line.c_str() + field.size());
    return -1;
}

bool PtySession::running() const {
    if (program_pid_ <= 0) return false;
    std::vector<std::string> fields = stat_fields(program_pid_);
    return !fields.empty() && fields[0] != "Z" && fields[0] != "X";
}

void PtySession::signal(int signal_number) {
    if (program_pid_ > 0) kill(program_pid_, signal_number);
}

struct termios PtySession::modes() const {
    struct termios now = {};
    if (slave_ >= 0) tcgetattr(slave_, &now);
    return now;
}

bool modes_are_cooked(const struct termios& modes) {
    return (modes.c_lflag & (ICANON | ECHO | ISIG)) == (ICANON | ECHO | ISIG) &&
           (modes.c_iflag & ICRNL) != 0 && (modes.c_oflag & OPOST) != 0;
}

}  // namespace ptytest
