// What the benchmarks share: running a program as a child and taking its
// wall time and its own peak memory, running a few commands in turn round
// after round, the median of a series with its spread, and the minimal
// reader that stands for the limit of reading files (read whole in 64 KiB
// reads).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

struct ChildRun {
    double seconds;
    long max_rss_kib;  // of this child alone (wait4)
    int status;        // exit status, -1 when it did not exit
};

// One command: its words, working directory, extra environment
// ("NAME=value"), names taken out of the environment, and the bytes given
// as its standard input (none: /dev/null). Its output goes to /dev/null.
struct Command {
    std::string label;
    std::vector<std::string> words;
    std::string directory;
    std::vector<std::string> environment;
    std::vector<std::string> unset;
    std::string input;
    int expected_status = 0;
};

ChildRun run_child(const Command& command);

// The commands run in turn (A B C A B C ...), `rounds` times, after one
// round that warms the caches and is not kept. runs[c][r] is command c in
// round r. `before_each`, when given, runs before every command (outside
// the timing), with the index of the command.
struct Series {
    std::vector<std::vector<ChildRun>> runs;
};
Series run_in_turn(const std::vector<Command>& commands, int rounds,
                   void (*before_each)(int command, void* context) = nullptr,
                   void* context = nullptr);

// One step of a series measured in this process, or a child: `work` does
// one round's work here and says whether it went right; when it is empty,
// `command` runs as a child instead. A round of the step does `operations`
// operations (opens, reads), and the series keeps its seconds per operation.
struct Step {
    std::string label;
    std::function<bool()> work;
    Command command;
    double operations = 1;
};
// The steps in turn (A B C A B C ...), `rounds` times, after one round that
// warms the caches and is not kept. runs[s][r] is step s in round r, its
// seconds per operation; its status 0 when the work went right (a child's:
// its exit status), else 1.
Series run_steps_in_turn(const std::vector<Step>& steps, int rounds);
// Work in this process as a step of `operations` operations a round.
Step work_step(const std::string& label, double operations, std::function<bool()> work);
// A child's command as a step of `operations` operations.
Step child_step(const Command& command, double operations = 1);
// False (and a line on stderr) when a round of a step went wrong.
bool all_steps_went_right(const std::vector<Step>& steps, const Series& series);
// "label 1.23 us (1.20-1.30), label ...": each step's median time per
// operation in microseconds, with its spread.
std::string step_times_text(const std::vector<Step>& steps, const Series& series);

// The median of the values and how far they spread (lowest, highest).
struct Spread {
    double median;
    double low;
    double high;
};
Spread spread_of(std::vector<double> values);
std::vector<double> seconds_of(const std::vector<ChildRun>& runs);
// Round by round ratio a[r] / b[r] of two commands of one series.
std::vector<double> paired_ratios(const std::vector<ChildRun>& a, const std::vector<ChildRun>& b);
// The median of the peak memory of the runs, in KiB.
long median_rss_kib(const std::vector<ChildRun>& runs);
// False (and a line on stderr) when any run did not end with `expected`.
bool all_ended_with(const std::vector<ChildRun>& runs, int expected, const char* label);

// False (and a line on stderr) when a run of a command did not end with
// the command's expected status.
bool all_ended_as_expected(const std::vector<Command>& commands, const Series& series);
// "label 1.234 s (1.200-1.300), label ...": each command's median time.
std::string times_text(const std::vector<Command>& commands, const Series& series);
// The paired ratio of command a to command b: "1.23 (1.20-1.30)", each
// ratio multiplied by `scale` first.
std::string ratio_text(const Series& series, int a, int b, double scale = 1.0);

// "1.234 s (1.200-1.300)": the median seconds and their spread.
std::string format_seconds(const Spread& spread);
// "1.23 us (1.20-1.30)": median seconds shown in microseconds.
std::string format_microseconds(const Spread& spread);
// "1.23 (1.20-1.30)": a ratio and its spread.
std::string format_ratio(const Spread& spread);

// The minimal reader: opens each file, reads it whole in 64 KiB reads,
// closes it. The files of a directory are found with one directory read
// (readdir until its end) first; `keep` (when given) chooses among the
// regular files by name. Results: the number of files read, -1 on an error.
long read_directory_files(const char* directory, bool (*keep)(const char* name) = nullptr);
long read_one_file(const char* path);

// Whether a program of that name is on PATH.
bool tool_on_path(const char* name);

// This program's own path (to run itself in another mode).
std::string self_path();

}  // namespace bench
