// The viewer on a real pseudo-terminal: the bytes one Down step and one
// PgDn write against a full redraw of the text rows (a sideways step), the
// bytes of a repaint (after a stop, by Ctrl+L), the processor time dravelin
// uses while it waits for a key, and how often it wakes up meanwhile (with
// the mouse and without). Each figure counts only if the viewer was still
// running when it was taken.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/pty_session.h"

namespace {

constexpr int CATALOG_FILES = 300;
constexpr int STEPS = 20;
constexpr int PAGES = 3;
constexpr int WAIT_SECONDS = 3;

std::string name_file(const std::string& short_name, const std::string& long_name) {
    std::string bytes("\x55\xff", 2);
    std::string short_field = short_name;
    short_field.resize(15, '\0');
    std::string long_field = long_name;
    long_field.resize(41, '\0');
    return bytes + short_field + long_field;
}

bool make_run_directory(const std::string& dir) {
    std::ofstream(dir + "/PMATRIAL.DAT", std::ios::binary) << name_file("MATERIAL", "Materials");
    for (int i = 0; i < CATALOG_FILES; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "PD%04d.DAT", i);
        std::ofstream file(dir + "/" + name, std::ios::binary);
        file << name_file(std::string(name, 6), "Door style " + std::to_string(i) + " in oak");
        if (!file) return false;
    }
    return true;
}

// Sends the bytes and counts what the program writes in answer.
size_t bytes_for(ptytest::PtySession* session, const std::string& keys) {
    session->read_for(50, 50);
    session->clear_output();
    session->send(keys);
    session->read_for(1000, 150);
    return session->output().size();
}

// A figure counts only if the viewer was still running when it was taken.
bool viewer_still_running(ptytest::PtySession* session, const char* figure) {
    if (!session->has_exited() && session->screen().shows("Use Arrows to move")) return true;
    std::printf("the viewer was not running any more after %s\n%s", figure,
                session->screen().dump().c_str());
    return false;
}

struct ByteFigures {
    double down_mean = 0;
    size_t down_most = 0;
    double page_down_mean = 0;
    size_t text_rows_redraw = 0;  // a sideways step draws every text row anew
    size_t repaint_after_stop = 0;
    size_t repaint_by_ctrl_l = 0;
};

bool measure_steps(ptytest::PtySession* session, ByteFigures* figures) {
    size_t total = 0;
    for (int i = 0; i < STEPS; ++i) {
        size_t bytes = bytes_for(session, "\x1b[B");
        total += bytes;
        figures->down_most = std::max(figures->down_most, bytes);
    }
    figures->down_mean = static_cast<double>(total) / STEPS;
    if (!viewer_still_running(session, "Down")) return false;
    total = 0;
    for (int i = 0; i < PAGES; ++i) total += bytes_for(session, "\x1b[6~");
    figures->page_down_mean = static_cast<double>(total) / PAGES;
    if (!viewer_still_running(session, "PgDn")) return false;
    figures->text_rows_redraw = bytes_for(session, "\x1b[C");
    bytes_for(session, "\x1b[H");
    return viewer_still_running(session, "Right");
}

bool measure_repaints(ptytest::PtySession* session, ByteFigures* figures) {
    session->signal(SIGTSTP);
    session->wait_stopped(5000);
    session->read_for(100, 50);
    session->clear_output();
    session->signal(SIGCONT);
    session->read_for(1000, 200);
    figures->repaint_after_stop = session->output().size();
    if (!viewer_still_running(session, "the repaint after a stop")) return false;
    figures->repaint_by_ctrl_l = bytes_for(session, "\x0c");
    return viewer_still_running(session, "Ctrl+L");
}

void print_bytes(const ByteFigures& f) {
    std::printf(
        "bytes written: Down %.1f (most %zu), PgDn %.1f, a full redraw of the text rows "
        "(Right) %zu, repaint after a stop %zu, repaint by Ctrl+L %zu\n",
        f.down_mean, f.down_most, f.page_down_mean, f.text_rows_redraw, f.repaint_after_stop,
        f.repaint_by_ctrl_l);
    double redraw = static_cast<double>(f.text_rows_redraw ? f.text_rows_redraw : 1);
    std::printf("ratio Down / text rows redraw: %.3f  (target: Down at most 200 bytes)\n",
                f.down_mean / redraw);
    std::printf("ratio PgDn / text rows redraw: %.3f  (target: at most 1)\n",
                f.page_down_mean / redraw);
}

// Processor time the viewer uses while it waits WAIT_SECONDS for a key.
void print_idle_processor_time(ptytest::PtySession* session) {
    long ticks_per_second = sysconf(_SC_CLK_TCK);
    long before = session->cpu_ticks();
    long long before_ns = session->cpu_nanoseconds();
    session->read_for(WAIT_SECONDS * 1000, WAIT_SECONDS * 1000);
    long after = session->cpu_ticks();
    long long after_ns = session->cpu_nanoseconds();
    double percent = 100.0 * static_cast<double>(after - before) /
                     static_cast<double>(ticks_per_second * WAIT_SECONDS);
    std::printf(
        "processor time while waiting %d s for a key: %ld ticks of 1/%ld s = %.2f %% of a "
        "core (target: under 1 %%)\n",
        WAIT_SECONDS, after - before, ticks_per_second, percent);
    if (before_ns >= 0 && after_ns >= 0) {
        std::printf("  by the scheduler's count: %.2f ms on a processor = %.3f %% of a core\n",
                    static_cast<double>(after_ns - before_ns) / 1e6,
                    100.0 * static_cast<double>(after_ns - before_ns) / (WAIT_SECONDS * 1e9));
    }
}

// The viewer is up, asked without a word.
bool viewer_running(const ptytest::PtySession& session) {
    return session.running() && session.screen().shows("Use Arrows to move");
}

// Wake-ups a second while the viewer waits for a key and nothing comes, by
// the scheduler's count of the times the program went to sleep. -1 when
// the count cannot be read or the viewer was not running throughout.
double idle_wakeups_per_second(ptytest::PtySession* session, int seconds) {
    session->read_for(200, 200);
    if (!viewer_running(*session)) return -1;
    long long before = session->wakeups();
    session->read_for(seconds * 1000, seconds * 1000);
    long long after = session->wakeups();
    if (before < 0 || after < 0 || !viewer_running(*session)) return -1;
    return static_cast<double>(after - before) / seconds;
}

// Prints one wake-up figure; false when it could not be taken.
bool print_idle_wakeups(ptytest::PtySession* session, const char* label) {
    double rate = idle_wakeups_per_second(session, WAIT_SECONDS);
    if (rate < 0) {
        std::printf("wake-ups while idle (%s): the viewer was not running\n%s", label,
                    session->screen().dump().c_str());
        return false;
    }
    std::printf("wake-ups while idle (%s): %.1f a second over %d s (target: at most 1)\n", label,
                rate, WAIT_SECONDS);
    return true;
}

// The same without the mouse (DOS_MOUSE=off): the key test alone waits.
bool print_idle_wakeups_without_mouse(const char* program, const std::string& dir,
                                      std::vector<std::string> env) {
    env.push_back("DOS_MOUSE=off");
    ptytest::PtySession session;
    if (!session.start(program, {}, env, dir) ||
        !session.wait_for_text("Use Arrows to move", 20000)) {
        std::printf("DRAVELIN did not show its viewer without the mouse\n");
        return false;
    }
    bool taken = print_idle_wakeups(&session, "mouse off");
    session.send("\x1b");
    return session.wait_exit(5000) == 0 && taken;
}

}  // namespace

// The DRAVELIN to measure may be given (another build of it, to compare).
int main(int argc, char** argv) {
    const char* program = argc > 1 ? argv[1] : DRAVELIN_PATH;
    char pattern[] = "/tmp/bench_viewer_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    std::string dir = pattern;
    if (!make_run_directory(dir)) return 1;
    std::vector<std::string> env = {"DOS_DRIVE_C=" + dir, "TERM=xterm-256color",
                                    "LANG=C.UTF-8",       "LC_ALL=C.UTF-8",
                                    "HOME=" + dir,        "PATH=/usr/bin:/bin"};
    ptytest::PtySession session;
    if (!session.start(program, {}, env, dir) ||
        !session.wait_for_text("Use Arrows to move", 20000)) {
        std::printf("DRAVELIN did not show its viewer\n%s", session.screen().dump().c_str());
        return 1;
    }

    ByteFigures figures;
    bool ok = measure_steps(&session, &figures) && measure_repaints(&session, &figures);
    if (ok) print_bytes(figures);

    print_idle_processor_time(&session);
    ok = ok && viewer_still_running(&session, "the idle wait");
    ok = print_idle_wakeups(&session, "mouse on") && ok;
    ok = print_idle_wakeups_without_mouse(program, dir, env) && ok;

    session.send("\x1b");
    int status = session.wait_exit(5000);
    std::string command = "rm -rf '" + dir + "'";
    int ignored = std::system(command.c_str());
    (void)ignored;
    return ok && status == 0 ? 0 : 1;
}
