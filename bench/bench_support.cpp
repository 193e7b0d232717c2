/*
 * Times programs run as child processes, and work done in this process, then turns the samples
 * into medians and ratios as text. A series runner makes one pass over its list per round, and
 * each pass ends in a fork and wait or in a direct call. The samples stay in round order, so two
 * entries can be compared round by round, and the report functions find an entry's runs by its
 * index. They therefore need the same list, in the same order, that produced the series. The file
 * readers at the end signal failure with -1.
 */
#include "bench/bench_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/host_files.h"

namespace bench {

namespace {

// In the child: its directory, environment and standard streams, then the
// program. Does not return.
[[noreturn]] void start_child(const Command& command, int input_fd) {
    // Failures leave through _exit rather than exit, so the forked copy neither flushes stdio
    // buffers inherited from the parent nor runs its exit handlers. Status 126 means the directory
    // could not be entered, 127 that the program could not be started.
    if (!command.directory.empty() && chdir(command.directory.c_str()) != 0) _exit(126);
    // Removal comes before setting, so a name found in both lists ends up set.
    for (const std::string& name : command.unset) unsetenv(name.c_str());
    for (const std::string& setting : command.environment) {
        // Only the first '=' splits, so "A=b=c" sets A to "b=c". An entry without '=' is skipped.
        size_t equals = setting.find('=');
        if (equals == std::string::npos) continue;
        setenv(setting.substr(0, equals).c_str(), setting.c_str() + equals + 1, 1);
    }
    int null_fd = open("/dev/null", O_RDWR);
    dup2(input_fd >= 0 ? input_fd : null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    std::vector<char*> argv;
    for (const std::string& word : command.words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // execvp returns only on failure; the null pointer pushed above marks the end of the arguments
    // it reads.
    execvp(argv[0], argv.data());
    _exit(127);
}

}  // namespace

ChildRun run_child(const Command& command) {
    int keys[2] = {-1, -1};
    bool piped = !command.input.empty();
    if (piped && pipe(keys) != 0) return {0, 0, -1};
    // The clock starts before fork, so the time covers process creation, program loading, feeding
    // the input and the wait for the exit.
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        // The child must drop its copy of the write end, or its own standard input would never
        // reach end of file.
        if (piped) close(keys[1]);
        start_child(command, keys[0]);
    }
    if (piped) {
        close(keys[0]);
        // A child that stops reading early gets the end of its input.
        if (write(keys[1], command.input.data(), command.input.size()) < 0) {
        }
        // Closing comes before the wait: a child that reads to end of file would otherwise never
        // finish, and wait4 would block.
        close(keys[1]);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A child killed by a signal has no exit status and is reported as -1.
    return {seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

Series run_in_turn(const std::vector<Command>& commands, int rounds,
                   void (*before_each)(int command, void* context), void* context) {
    Series series;
    series.runs.resize(commands.size());
    // Round -1 is the warming one. With rounds at 3 the loop makes four passes and keeps three,
    // numbered 0 to 2; its statuses are dropped along with its times.
    for (int round = -1; round < rounds; ++round) {
        for (size_t c = 0; c < commands.size(); ++c) {
            if (before_each) before_each(static_cast<int>(c), context);
            ChildRun run = run_child(commands[c]);
            if (round >= 0) series.runs[c].push_back(run);
        }
    }
    return series;
}

namespace {

// Both branches divide by the operation count, which must not be zero: 0.002 s for 1000 operations
// becomes 0.000002 s, later printed as 2.00 us. In-process work reports 0 as its peak memory.
ChildRun run_step(const Step& step) {
    if (!step.work) {
        ChildRun run = run_child(step.command);
        run.seconds /= step.operations;
        return run;
    }
    auto start = std::chrono::steady_clock::now();
    bool right = step.work();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {seconds / step.operations, 0, right ? 0 : 1};
}

}  // namespace

Series run_steps_in_turn(const std::vector<Step>& steps, int rounds) {
    Series series;
    series.runs.resize(steps.size());
    for (int round = -1; round < rounds; ++round) {
        for (size_t s = 0; s < steps.size(); ++s) {
            ChildRun run = run_step(steps[s]);
            if (round >= 0) series.runs[s].push_back(run);
        }
    }
    return series;
}

Step work_step(const std::string& label, double operations, std::function<bool()> work) {
    Step step;
    step.label = label;
    step.work = std::move(work);
    step.operations = operations;
    return step;
}

Step child_step(const Command& command, double operations) {
    Step step;
    step.label = command.label;
    step.command = command;
    step.operations = operations;
    return step;
}

bool all_steps_went_right(const std::vector<Step>& steps, const Series& series) {
    for (size_t s = 0; s < steps.size(); ++s) {
        // In-process work has no expected status of its own, because run_step already turns
        // success into 0.
        int expected = steps[s].work ? 0 : steps[s].command.expected_status;
        if (!all_ended_with(series.runs[s], expected, steps[s].label.c_str())) return false;
    }
    return true;
}

std::string step_times_text(const std::vector<Step>& steps, const Series& series) {
    std::string text;
    for (size_t s = 0; s < steps.size(); ++s) {
        if (s > 0) text += ", ";
        text += steps[s].label + " " + format_microseconds(spread_of(seconds_of(series.runs[s])));
    }
    return text;
}

std::string format_microseconds(const Spread& spread) {
    char text[96];
    std::snprintf(text, sizeof text, "%.2f us (%.2f-%.2f)", spread.median * 1e6, spread.low * 1e6,
                  spread.high * 1e6);
    return text;
}

// Takes a copy, so sorting leaves the caller's round order alone. An even count averages the two
// middle values: 4, 1, 3, 2 gives median 2.5, low 1 and high 4. No values give all zeros.
Spread spread_of(std::vector<double> values) {
    if (values.empty()) return {0, 0, 0};
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

std::vector<double> seconds_of(const std::vector<ChildRun>& runs) {
    std::vector<double> seconds;
    for (const ChildRun& run : runs) seconds.push_back(run.seconds);
    return seconds;
}

// Stops at the shorter series. A round where b took no time yields 0 instead of a division by
// zero, which keeps later rounds at their index.
std::vector<double> paired_ratios(const std::vector<ChildRun>& a, const std::vector<ChildRun>& b) {
    std::vector<double> ratios;
    for (size_t r = 0; r < a.size() && r < b.size(); ++r)
        ratios.push_back(b[r].seconds > 0 ? a[r].seconds / b[r].seconds : 0);
    return ratios;
}

long median_rss_kib(const std::vector<ChildRun>& runs) {
    std::vector<double> values;
    for (const ChildRun& run : runs) values.push_back(static_cast<double>(run.max_rss_kib));
    // The cast drops a half left by an even count: 1001 and 1002 give 1001.
    return static_cast<long>(spread_of(values).median);
}

// Reports only the first mismatch, and an empty list passes.
bool all_ended_with(const std::vector<ChildRun>& runs, int expected, const char* label) {
    for (const ChildRun& run : runs) {
        if (run.status == expected) continue;
        std::fprintf(stderr, "%s ended with status %d (expected %d)\n", label, run.status,
                     expected);
        return false;
    }
    return true;
}

bool all_ended_as_expected(const std::vector<Command>& commands, const Series& series) {
    for (size_t c = 0; c < commands.size(); ++c)
        if (!all_ended_with(series.runs[c], commands[c].expected_status, commands[c].label.c_str()))
            return false;
    return true;
}

std::string times_text(const std::vector<Command>& commands, const Series& series) {
    std::string text;
    for (size_t c = 0; c < commands.size(); ++c) {
        if (c > 0) text += ", ";
        text += commands[c].label + " " + format_seconds(spread_of(seconds_of(series.runs[c])));
    }
    return text;
}

// This is the median of the per-round ratios, not the ratio of the medians. Times 2, 4, 9 against
// 1, 4, 3 give 2, 1, 3 and so "2.00 (1.00-3.00)", while the medians alone would give 1.33.
std::string ratio_text(const Series& series, int a, int b, double scale) {
    std::vector<double> ratios =
        paired_ratios(series.runs[static_cast<size_t>(a)], series.runs[static_cast<size_t>(b)]);
    for (double& ratio : ratios) ratio *= scale;
    return format_ratio(spread_of(ratios));
}

std::string format_seconds(const Spread& spread) {
    char text[96];
    std::snprintf(text, sizeof text, "%.4f s (%.4f-%.4f)", spread.median, spread.low, spread.high);
    return text;
}

std::string format_ratio(const Spread& spread) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", spread.median, spread.low, spread.high);
    return text;
}

long read_one_file(const char* path) {
    // Static storage keeps the 64 KiB off the stack, but every call shares it, so two threads must
    // not read at once.
    static char block[64 * 1024];
    int fd = open(path, O_RDONLY);
    if (fd < 0) return -1;
    ssize_t got;
    while ((got = read(fd, block, sizeof block)) > 0) {
    }
    close(fd);
    // Success is 1 whatever the size, also for an empty file; it is not a byte count.
    return got < 0 ? -1 : 1;
}

long read_directory_files(const char* directory, bool (*keep)(const char* name)) {
    DIR* listing = opendir(directory);
    if (listing == nullptr) return -1;
    std::vector<std::string> names;
    while (dirent* entry = readdir(listing)) {
        if (entry->d_type == DT_REG && (keep == nullptr || keep(entry->d_name)))
            names.push_back(entry->d_name);
    }
    closedir(listing);
    // The bare names collected above are opened relative to this directory. The whole process
    // stays there afterwards, so a caller's relative paths resolve differently from then on.
    if (chdir(directory) != 0) return -1;
    long files = 0;
    for (const std::string& name : names) {
        if (read_one_file(name.c_str()) < 0) return -1;
        ++files;
    }
    return files;
}

bool tool_on_path(const char* name) { return !find_tool(name).empty(); }

std::string self_path() {
    char buffer[4096];
    // readlink adds no terminator, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    buffer[n] = '\0';
    return buffer;
}

}  // namespace bench
