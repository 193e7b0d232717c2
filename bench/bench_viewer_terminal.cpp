// The viewer on a real pseudo-terminal of 80 x 25, against `less` on the
// same report text (DRAVELIN.TXT, which dravelin writes) in the same
// terminal with the same TERM (the tool a user knows), and against a full
// redraw of the text rows (a sideways step: the limit of a full repaint).
// The figures: the bytes one Down step, one PgDn and a repaint (Ctrl+L, and
// after a stop and a continue) write; the processor time and the wake-ups
// while the viewer waits for a key, with the mouse and without. At run
// directories of 300, 3,000 and 30,000 catalog files (the report grows, the
// bytes of a step should not). The viewers are taken in turn, figure by
// figure (dravelin, dravelin without the mouse, less, dravelin ...), round
// after round after a warming round, and each figure is printed as the
// median with its spread (lowest-highest). A figure counts only while the
// viewer is still running; the run fails when one was not.
//
// bench_viewer_terminal [rounds] [DRAVELIN-PROGRAM]   (rounds 5 by default;
// another build of dravelin, when given, is measured in turn alongside)
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/bench_support.h"
#include "tests/support/host_files.h"
#include "tests/support/pty_session.h"
#include "tests/support/tagged_writer.h"

namespace {

const int SIZES[3] = {300, 3000, 30000};
constexpr int WAIT_SECONDS = 3;
const char VIEWER_UP[] = "Use Arrows to move";

bool make_catalog_files(const std::string& dir, int files) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/PMATRIAL.DAT", std::ios::binary)
        << tagged::Writer().name_data_bare("MATERIAL", "Materials").bytes();
    for (int i = 0; i < files; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "PD%06d.DAT", i);
        std::ofstream file(dir + "/" + name, std::ios::binary);
        file << tagged::Writer()
                    .name_data_bare(std::string(name, 8),
                                    "Door style " + std::to_string(i) + " in oak")
                    .bytes();
        if (!file) return false;
    }
    return true;
}

// A run directory of its own for each dravelin (its report and the
// viewer's index are its own), the catalog files linked to one set.
bool link_run_directory(const std::string& files, const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    for (const auto& entry : std::filesystem::directory_iterator(files, error)) {
        std::filesystem::create_hard_link(entry.path(),
                                          dir + "/" + entry.path().filename().string(), error);
        if (error) return false;
    }
    return !error;
}

// The keys a viewer is sent: a step down, a page down, a sideways step
// (none: not asked), back to the top left (each sent on its own; the
// viewer's Home goes back to the first column, two PgUp to the first
// row), a repaint.
struct Keys {
    const char* down;
    const char* page_down;
    const char* sideways;
    std::vector<std::string> top;
    const char* repaint;
};
const Keys DRAVELIN_KEYS = {
    "\x1b[B", "\x1b[6~", "\x1b[C", {"\x1b[H", "\x1b[5~", "\x1b[5~"}, "\x0c"};
const Keys LESS_KEYS = {"j", " ", nullptr, {"g"}, "\x0c"};

enum Figure { DOWN, PAGE_DOWN, REDRAW, REPAINT, AFTER_STOP, IDLE_CORE, IDLE_WAKEUPS, FIGURES };
const char* const FIGURE_NAMES[FIGURES] = {
    "Down",          "PgDn",         "the sideways step", "Ctrl+L", "the repaint after a stop",
    "the idle wait", "the idle wait"};

struct Viewer {
    std::string label;
    Keys keys;
    bool dravelin;
    std::string first_line;  // the report's, shown at the top
    ptytest::PtySession session;
    std::vector<double> samples[FIGURES];
};
using Viewers = std::vector<std::unique_ptr<Viewer>>;

// The viewer is up: running, not stopped, and (dravelin's) its help row
// shown; less shows its prompt on the last row.
bool viewer_up(Viewer* viewer) {
    ptytest::PtySession& session = viewer->session;
    if (session.has_exited() || !session.running()) return false;
    if (viewer->dravelin) return session.screen().shows(VIEWER_UP);
    std::string prompt = session.screen().row_trimmed(session.screen().rows());
    return !prompt.empty() && prompt != "(END)";
}

// A figure counts only if the viewer was still running when it was taken.
bool still_running(Viewer* viewer, const char* figure) {
    if (viewer_up(viewer)) return true;
    std::printf("%s was not running any more after %s\n%s", viewer->label.c_str(), figure,
                viewer->session.screen().dump().c_str());
    return false;
}

// Sends the bytes and counts what the program writes in answer.
double bytes_for(ptytest::PtySession* session, const std::string& keys) {
    session->read_for(50, 50);
    session->clear_output();
    session->send(keys);
    session->read_for(1000, 150);
    return static_cast<double>(session->output().size());
}

double bytes_after_stop(ptytest::PtySession* session) {
    session->signal(SIGTSTP);
    session->wait_stopped(5000);
    session->read_for(100, 50);
    session->clear_output();
    session->signal(SIGCONT);
    session->read_for(1000, 200);
    return static_cast<double>(session->output().size());
}

// One byte figure of one viewer; -1 when the viewer is not asked for it.
bool take_bytes(Viewer* viewer, int figure, double* value) {
    ptytest::PtySession* session = &viewer->session;
    const Keys& keys = viewer->keys;
    *value = -1;
    if (figure == DOWN) *value = bytes_for(session, keys.down);
    if (figure == PAGE_DOWN) *value = bytes_for(session, keys.page_down);
    if (figure == REDRAW) {
        if (keys.sideways) *value = bytes_for(session, keys.sideways);
        // The next round starts where this one did: at the report's first line.
        for (const std::string& key : keys.top) bytes_for(session, key);
        if (!session->screen().shows(viewer->first_line)) {
            std::printf("%s did not go back to the report's first line\n%s", viewer->label.c_str(),
                        session->screen().dump().c_str());
            return false;
        }
    }
    if (figure == REPAINT) *value = bytes_for(session, keys.repaint);
    if (figure == AFTER_STOP) *value = bytes_after_stop(session);
    return still_running(viewer, FIGURE_NAMES[figure]);
}

// The share of a core the viewer uses while it waits WAIT_SECONDS for a
// key (by the scheduler's count, else in clock ticks), and its wake-ups a
// second (-1 when they cannot be read).
bool take_idle(Viewer* viewer, double* core_percent, double* wakeups) {
    ptytest::PtySession& session = viewer->session;
    session.read_for(200, 200);
    if (!still_running(viewer, "the wait before the idle wait")) return false;
    long long nanoseconds = session.cpu_nanoseconds();
    long ticks = session.cpu_ticks();
    long long sleeps = session.wakeups();
    session.read_for(WAIT_SECONDS * 1000, WAIT_SECONDS * 1000);
    long long nanoseconds_after = session.cpu_nanoseconds();
    long long sleeps_after = session.wakeups();
    if (nanoseconds >= 0 && nanoseconds_after >= 0) {
        *core_percent =
            100.0 * static_cast<double>(nanoseconds_after - nanoseconds) / (WAIT_SECONDS * 1e9);
    } else {
        *core_percent = 100.0 * static_cast<double>(session.cpu_ticks() - ticks) /
                        static_cast<double>(sysconf(_SC_CLK_TCK) * WAIT_SECONDS);
    }
    *wakeups = sleeps >= 0 && sleeps_after >= 0
                   ? static_cast<double>(sleeps_after - sleeps) / WAIT_SECONDS
                   : -1;
    return still_running(viewer, "the idle wait");
}

// One round: each figure of every viewer in turn, then each idle wait.
bool take_round(Viewers* viewers, bool keep) {
    for (int figure = DOWN; figure <= AFTER_STOP; ++figure) {
        for (auto& viewer : *viewers) {
            double value = -1;
            if (!take_bytes(viewer.get(), figure, &value)) return false;
            if (keep && value >= 0) viewer->samples[figure].push_back(value);
        }
    }
    for (auto& viewer : *viewers) {
        double core = 0;
        double wakeups = -1;
        if (!take_idle(viewer.get(), &core, &wakeups)) return false;
        if (!keep) continue;
        viewer->samples[IDLE_CORE].push_back(core);
        if (wakeups >= 0) viewer->samples[IDLE_WAKEUPS].push_back(wakeups);
    }
    return true;
}

std::vector<std::string> environment_in(const std::string& dir, bool mouse) {
    std::vector<std::string> env = {
        "DOS_DRIVE_C=" + dir, "TERM=xterm-256color", "LANG=C.UTF-8",  "LC_ALL=C.UTF-8",
        "HOME=" + dir,        "PATH=/usr/bin:/bin",  "LESSHISTFILE=-"};
    if (!mouse) env.push_back("DOS_MOUSE=off");
    return env;
}

// Starts a dravelin in a run directory of its own; false when its viewer
// did not come up.
bool start_dravelin(Viewers* viewers, const std::string& label, const std::string& program,
                    const std::string& files, const std::string& dir, bool mouse) {
    if (!link_run_directory(files, dir)) {
        std::printf("%s: cannot link the catalog files into %s\n", label.c_str(), dir.c_str());
        return false;
    }
    viewers->push_back(std::make_unique<Viewer>());
    Viewer* viewer = viewers->back().get();
    viewer->label = label;
    viewer->keys = DRAVELIN_KEYS;
    viewer->dravelin = true;
    if (viewer->session.start(program, {}, environment_in(dir, mouse), dir) &&
        viewer->session.wait_for_text(VIEWER_UP, 120000))
        return true;
    std::printf("%s did not show its viewer\n%s", label.c_str(),
                viewer->session.screen().dump().c_str());
    return false;
}

// Starts less on the report of the first dravelin.
bool start_less(Viewers* viewers, const std::string& less, const std::string& dir) {
    viewers->push_back(std::make_unique<Viewer>());
    Viewer* viewer = viewers->back().get();
    viewer->label = "less";
    viewer->keys = LESS_KEYS;
    viewer->dravelin = false;
    if (viewer->session.start(less, {"DRAVELIN.TXT"}, environment_in(dir, true), dir)) {
        viewer->session.read_for(5000, 300);
        if (viewer_up(viewer)) return true;
    }
    std::printf("less did not show the report\n%s", viewer->session.screen().dump().c_str());
    return false;
}

// "86 (exact)" or "1105 (1100-1110)", with `decimals` decimals.
std::string spread_text(const std::vector<double>& values, int decimals) {
    if (values.empty()) return "-";
    bench::Spread spread = bench::spread_of(values);
    char text[96];
    if (spread.low == spread.high) {
        std::snprintf(text, sizeof text, "%.*f (exact)", decimals, spread.median);
    } else {
        std::snprintf(text, sizeof text, "%.*f (%.*f-%.*f)", decimals, spread.median, decimals,
                      spread.low, decimals, spread.high);
    }
    return text;
}

// Round by round a[r] / b[r]; rounds where b is 0 are left out.
std::vector<double> ratios(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> result;
    for (size_t r = 0; r < a.size() && r < b.size(); ++r)
        if (b[r] > 0) result.push_back(a[r] / b[r]);
    return result;
}

void print_figure(const Viewers& viewers, int figure, const char* name, int decimals,
                  const char* floor) {
    std::string line = std::string("  ") + name + ":";
    for (const auto& viewer : viewers)
        if (!viewer->samples[figure].empty())
            line +=
                " " + viewer->label + " " + spread_text(viewer->samples[figure], decimals) + ",";
    line.pop_back();
    std::printf("%s%s\n", line.c_str(), floor);
}

// The first viewer (this build's dravelin) against its redraw and less.
void print_ratios(const Viewers& viewers) {
    const Viewer& dravelin = *viewers.front();
    const auto& redraw = dravelin.samples[REDRAW];
    std::printf("  dravelin / its redraw of the text rows: Down %s, PgDn %s (floor <= 1)\n",
                spread_text(ratios(dravelin.samples[DOWN], redraw), 3).c_str(),
                spread_text(ratios(dravelin.samples[PAGE_DOWN], redraw), 3).c_str());
    for (const auto& viewer : viewers) {
        if (viewer->dravelin) continue;
        std::printf(
            "  dravelin / %s: Down %s, PgDn %s, Ctrl+L %s, after a stop %s\n",
            viewer->label.c_str(),
            spread_text(ratios(dravelin.samples[DOWN], viewer->samples[DOWN]), 3).c_str(),
            spread_text(ratios(dravelin.samples[PAGE_DOWN], viewer->samples[PAGE_DOWN]), 3).c_str(),
            spread_text(ratios(dravelin.samples[REPAINT], viewer->samples[REPAINT]), 3).c_str(),
            spread_text(ratios(dravelin.samples[AFTER_STOP], viewer->samples[AFTER_STOP]), 3)
                .c_str());
    }
}

void print_size(const Viewers& viewers, int files, const std::string& report) {
    std::error_code error;
    std::printf("%6d catalog files (report %ju bytes), bytes written:\n", files,
                static_cast<uintmax_t>(std::filesystem::file_size(report, error)));
    print_figure(viewers, DOWN, "Down", 0, "  (floor: dravelin at most 200)");
    print_figure(viewers, PAGE_DOWN, "PgDn", 0, "  (floor: dravelin at most its redraw)");
    print_figure(viewers, REDRAW, "redraw of the text rows (Right)", 0, "");
    print_figure(viewers, REPAINT, "repaint by Ctrl+L", 0, "");
    print_figure(viewers, AFTER_STOP, "repaint after a stop", 0, "");
    print_ratios(viewers);
    std::printf("  while waiting %d s for a key:\n", WAIT_SECONDS);
    print_figure(viewers, IDLE_CORE, "% of a core", 3, "  (floor: dravelin under 1 %)");
    print_figure(viewers, IDLE_WAKEUPS, "wake-ups a second", 1, "  (target: at most 1)");
}

// The first line of the report without its line end and trailing blanks.
std::string first_line_of(const std::string& path) {
    std::ifstream report(path, std::ios::binary);
    std::string line;
    std::getline(report, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

struct Setup {
    int rounds = 5;
    std::string program = DRAVELIN_PATH;
    std::string other;  // another build of dravelin, when given
    std::string less;   // empty: less is not on PATH
};

// Starts every viewer on a run directory of `files` catalog files, takes
// the rounds, prints the figures and ends the viewers.
bool measure_size(const Setup& setup, const std::string& base, int files) {
    std::string catalog = base + "/files";
    if (!make_catalog_files(catalog, files)) return false;
    Viewers viewers;
    bool ok = start_dravelin(&viewers, "dravelin", setup.program, catalog, base + "/on", true) &&
              start_dravelin(&viewers, "dravelin mouse off", setup.program, catalog, base + "/off",
                             false);
    if (ok && !setup.other.empty())
        ok =
            start_dravelin(&viewers, "other dravelin", setup.other, catalog, base + "/other", true);
    if (ok && !setup.less.empty()) ok = start_less(&viewers, setup.less, base + "/on");
    std::string first_line = first_line_of(base + "/on/DRAVELIN.TXT");
    for (auto& viewer : viewers) viewer->first_line = first_line;
    if (ok && first_line.empty()) {
        std::printf("the report has no first line to go back to\n");
        ok = false;
    }
    for (int round = -1; ok && round < setup.rounds; ++round) ok = take_round(&viewers, round >= 0);
    if (ok) print_size(viewers, files, base + "/on/DRAVELIN.TXT");
    for (auto& viewer : viewers) {
        viewer->session.send(viewer->dravelin ? "\x1b" : "q");
        int status = viewer->session.wait_exit(5000);
        if (status != 0) std::printf("%s ended with %d\n", viewer->label.c_str(), status);
        ok = ok && status == 0;
    }
    std::filesystem::remove_all(base);
    return ok;
}

bool all_digits(const char* text) {
    for (const char* c = text; *c; ++c)
        if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
    return *text != '\0';
}

}  // namespace

int main(int argc, char** argv) {
    Setup setup;
    int next = 1;
    if (next < argc && all_digits(argv[next])) setup.rounds = std::atoi(argv[next++]);
    if (next < argc) {
        // The viewers start in their run directories: the path must not be relative.
        setup.other = std::filesystem::absolute(argv[next]).string();
        if (access(setup.other.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "bench_viewer_terminal: cannot run: %s: not executable\n",
                         setup.other.c_str());
            return 2;
        }
    }
    setup.less = find_tool("less");
    if (setup.less.empty()) std::printf("less is not on PATH: its figures are left out\n");
    char pattern[] = "/tmp/bench_viewer_terminal_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    bool ok = true;
    for (int files : SIZES)
        ok = ok && measure_size(setup, std::string(pattern) + "/" + std::to_string(files), files);
    std::filesystem::remove_all(pattern);
    return ok ? 0 : 1;
}
