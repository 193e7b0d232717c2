// Runs a program (or a function in a child process) on a real
// pseudo-terminal of 80 x 25, as a shell with job control would: the program
// runs in its own process group in the terminal's foreground. A test sends
// bytes, reads the output into a small VT screen model, waits for texts
// with timeouts, and looks at the terminal's modes when the program is gone.
// Nothing here waits without a bound; the destructor kills what is left.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ptytest {

// The screen a terminal of rows x columns would show for the bytes fed to
// it: characters (as Unicode), colours and reverse video, the cursor, the
// scroll region, the alternate screen, the rows scrolled off the top of the
// normal screen (its scrollback), and whether mouse reporting is on.
class VtScreen {
  public:
    VtScreen(int rows = 25, int columns = 80);
    void feed(const char* bytes, size_t count);
    void feed(const std::string& bytes) { feed(bytes.data(), bytes.size()); }

    // Rows and columns from 1. Text in UTF-8; row_text keeps the trailing
    // blanks, row_trimmed drops them.
    std::string row_text(int row) const;
    std::string row_trimmed(int row) const;
    uint32_t char_at(int row, int column) const;
    int foreground_at(int row, int column) const;  // SGR colour number 30..37 / 90..97, -1 default
    int background_at(int row, int column) const;  // 40..47, -1 default
    bool reverse_at(int row, int column) const;    // SGR 7
    // The colours that the next character would get.
    int current_foreground() const { return fg_; }
    int current_background() const { return bg_; }
    bool current_reverse() const { return reverse_; }
    bool alternate_screen() const { return alternate_; }
    // Rows scrolled off the top of the normal screen, oldest first, trimmed.
    const std::vector<std::string>& scrollback() const { return scrollback_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // The window changes size: rows and columns are cut or added at the
    // bottom and the right, as a terminal does before the program repaints.
    void resize(int rows, int columns);
    int cursor_row() const { return row_ + 1; }
    int cursor_column() const { return column_ + 1; }
    bool mouse_reporting() const { return mouse_motion_ || mouse_buttons_; }
    bool mouse_sgr() const { return mouse_sgr_; }
    bool scroll_region_set() const { return top_ != 0 || bottom_ != rows_ - 1; }
    int bells() const { return bells_; }
    // Whether any row shows the text.
    bool shows(const std::string& text) const;
    std::string dump() const;  // all rows, trimmed, one a line

  private:
    struct Cell {
        uint32_t ch;
        int fg;
        int bg;
        bool reverse;
    };
    void put(uint32_t ch);
    void line_feed();
    void reverse_line_feed();
    void scroll_up(int top, int bottom, int count);
    void scroll_down(int top, int bottom, int count);
    void erase(int row, int from, int to);
    void control_sequence(char final);
    void set_mode(bool on);
    void switch_screen(bool alternate);
    void sgr();

    int rows_;
    int columns_;
    std::vector<std::vector<Cell>> cells_;
    int row_ = 0;
    int column_ = 0;
    bool wrap_pending_ = false;
    int top_ = 0;
    int bottom_;
    int fg_ = -1;
    int bg_ = -1;
    bool reverse_ = false;
    bool alternate_ = false;
    std::vector<std::vector<Cell>> other_cells_;  // the screen not shown
    int saved_row_ = 0;
    int saved_column_ = 0;
    std::vector<std::string> scrollback_;
    bool mouse_motion_ = false;
    bool mouse_buttons_ = false;
    bool mouse_sgr_ = false;
    int bells_ = 0;
    // Parser.
    int state_ = 0;
    std::string parameters_;
    uint32_t utf8_point_ = 0;
    int utf8_needed_ = 0;
};

class PtySession {
  public:
    PtySession();
    // The window's size: before start(), the size the program starts with;
    // afterwards a resize (the program gets SIGWINCH) that the screen model
    // follows.
    void set_size(int rows, int columns);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Starts program with its arguments and exactly the environment given
    // ("NAME=value"), in directory cwd. False when it cannot be started.
    bool start(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, const std::string& cwd);
    // Runs body in the child, on the terminal; its result is the exit status.
    bool start_function(const std::function<int()>& body);

    void send(const std::string& bytes);
    // Reads what comes within timeout_ms (stops early after a quiet spell
    // of quiet_ms once something came). Returns the new bytes.
    std::string read_for(int timeout_ms, int quiet_ms = 100);
    // Reads until the screen (or, for wait_for_output, the bytes read
    // since start) holds the text; false on timeout.
    bool wait_for_text(const std::string& text, int timeout_ms);
    bool wait_for_output(const std::string& bytes, int timeout_ms);
    // Exit status of the program: its code, 128 + signal when a signal
    // ended it, -1 when it did not end within timeout_ms (then it is killed).
    int wait_exit(int timeout_ms);
    // Whether the program has ended (never waits, never kills).
    bool has_exited();
    // The program is stopped (SIGTSTP / SIGSTOP) — waits up to timeout_ms.
    bool wait_stopped(int timeout_ms);
    void signal(int signal_number);

    pid_t pid() const { return program_pid_; }
    struct termios modes() const;  // the terminal's modes now
    const struct termios& initial_modes() const { return initial_modes_; }
    const std::string& output() const { return output_; }
    // Forgets what was read so far (the screen stays).
    void clear_output() { output_.clear(); }
    const VtScreen& screen() const { return screen_; }
    // CPU time (user + system) the program has used, in clock ticks.
    long cpu_ticks() const;
    // Time the program has spent on a processor, in nanoseconds (from the
    // scheduler's statistics; -1 when they cannot be read).
    long long cpu_nanoseconds() const;
    // Times the program has gone to sleep and been woken since it started
    // (the scheduler's count of voluntary context switches; -1 when it
    // cannot be read).
    long long wakeups() const;
    // The program has not ended (it may be stopped).
    bool running() const;

  private:
    bool launch(const std::function<void()>& run_child);
    void kill_all();

    int rows_ = 25;
    int columns_ = 80;
    int master_ = -1;
    int slave_ = -1;  // kept open so the terminal's modes outlive the program
    pid_t leader_pid_ = -1;
    pid_t program_pid_ = -1;
    bool reaped_ = false;
    int exit_status_ = -1;
    struct termios initial_modes_ = {};
    std::string output_;
    VtScreen screen_;
};

// True when the modes are the ordinary ones a shell leaves: canonical
// input with echo and signals.
bool modes_are_cooked(const struct termios& modes);

}  // namespace ptytest
