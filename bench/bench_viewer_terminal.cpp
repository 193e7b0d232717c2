// The viewer on a real pseudo-terminal: the bytes one Down step writes
// against a full redraw (Home, and the repaint after a stop), and the
// processor time DRAVELIN uses while it waits for a key, and how often it
// wakes up meanwhile (with the mouse and without).
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/pty_session.h"

namespace {

constexpr int CATALOG_FILES = 300;
constexpr int STEPS = 20;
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

// The viewer is still up: the program has not ended and the screen shows
// the viewer's hint row. A figure taken otherwise measures nothing.
bool viewer_still_running(const ptytest::PtySession& session) {
    return session.running() && session.screen().shows("Use Arrows to move");
}

// Wake-ups a second while the viewer waits for a key and nothing comes, by
// the scheduler's count of the times the program went to sleep. -1 when
// the count cannot be read or the viewer was not running throughout.
double idle_wakeups_per_second(ptytest::PtySession* session, int seconds) {
    session->read_for(200, 200);
    if (!viewer_still_running(*session)) return -1;
    long long before = session->wakeups();
    session->read_for(seconds * 1000, seconds * 1000);
    long long after = session->wakeups();
    if (before < 0 || after < 0 || !viewer_still_running(*session)) return -1;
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
bool print_idle_wakeups_without_mouse(const std::string& dir, std::vector<std::string> env) {
    env.push_back("DOS_MOUSE=off");
    ptytest::PtySession session;
    if (!session.start(DRAVELIN_PATH, {}, env, dir) ||
        !session.wait_for_text("Use Arrows to move", 20000)) {
        std::printf("DRAVELIN did not show its viewer without the mouse\n");
        return false;
    }
    bool taken = print_idle_wakeups(&session, "mouse off");
    session.send("\x1b");
    return session.wait_exit(5000) == 0 && taken;
}

}  // namespace

int main() {
    char pattern[] = "/tmp/bench_viewer_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    std::string dir = pattern;
    if (!make_run_directory(dir)) return 1;
    std::vector<std::string> env = {"DOS_DRIVE_C=" + dir, "TERM=xterm-256color",
                                    "LANG=C.UTF-8",       "LC_ALL=C.UTF-8",
                                    "HOME=" + dir,        "PATH=/usr/bin:/bin"};
    ptytest::PtySession session;
    if (!session.start(DRAVELIN_PATH, {}, env, dir) ||
        !session.wait_for_text("Use Arrows to move", 20000)) {
        std::printf("DRAVELIN did not show its viewer\n%s", session.screen().dump().c_str());
        return 1;
    }

    size_t down_total = 0;
    size_t down_most = 0;
    for (int i = 0; i < STEPS; ++i) {
        size_t bytes = bytes_for(&session, "\x1b[B");
        down_total += bytes;
        if (bytes > down_most) down_most = bytes;
    }
    size_t home = bytes_for(&session, "\x1b[H");
    session.signal(SIGTSTP);
    session.wait_stopped(5000);
    session.read_for(100, 50);
    session.clear_output();
    session.signal(SIGCONT);
    session.read_for(1000, 200);
    size_t repaint = session.output().size();

    double down_mean = static_cast<double>(down_total) / STEPS;
    std::printf(
        "bytes written: one Down step %.1f (most %zu), full redraw by Home %zu, "
        "repaint after a stop %zu\n",
        down_mean, down_most, home, repaint);
    std::printf("ratio Down / Home redraw: %.3f  (target: Down at most 200 bytes)\n",
                down_mean / static_cast<double>(home ? home : 1));

    print_idle_processor_time(&session);

    bool figures_taken = viewer_still_running(session);
    if (!figures_taken) std::printf("the viewer was not running when the figures were taken\n");
    figures_taken = print_idle_wakeups(&session, "mouse on") && figures_taken;
    figures_taken = print_idle_wakeups_without_mouse(dir, env) && figures_taken;

    session.send("\x1b");
    int status = session.wait_exit(5000);
    std::string command = "rm -rf '" + dir + "'";
    int ignored = std::system(command.c_str());
    (void)ignored;
    return status == 0 && figures_taken ? 0 : 1;
}
