// The viewer's index build against `wc -l` of the same file, and the
// viewer's peak memory for a large file against a tiny one. Each viewer run
// is a child process on the real platform (output to /dev/null, no input,
// so the viewer closes as soon as it has shown the file).
//
// bench_viewer_index [lines [large_mib]]   (defaults 1000000 and 1024;
// a large_mib of 0 leaves out the memory comparison)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/viewer.h"
#include "platform/linux/real_platform.h"

namespace {

constexpr int RUNS = 7;

struct ChildResult {
    int status;
    double seconds;
    long max_rss_kib;
};

// Runs the program with the arguments in `directory`, standard streams on
// /dev/null, and reports its status, wall time and peak resident memory.
ChildResult run_child(const std::vector<std::string>& arguments, const std::string& directory) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(directory.c_str()) != 0) _exit(126);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        setenv("DOS_DRIVE_C", directory.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ChildResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, seconds, usage.ru_maxrss};
}

// The best of a few runs of each, taken in turn so that both see the same
// load of the machine.
void best_of_both(const std::vector<std::string>& first, const std::vector<std::string>& second,
                  const std::string& directory, ChildResult* best_first, ChildResult* best_second) {
    for (int i = 0; i < RUNS; ++i) {
        ChildResult a = run_child(first, directory);
        ChildResult b = run_child(second, directory);
        if (i == 0 || a.seconds < best_first->seconds) *best_first = a;
        if (i == 0 || b.seconds < best_second->seconds) *best_second = b;
    }
}

// A report-like text: lines of about 60 bytes with CR LF ends.
bool write_lines(const std::string& path, long lines) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    char line[128];
    for (long i = 0; i < lines; ++i) {
        int n = std::snprintf(line, sizeof line, "PD%06ld.DAT  %-15s  Door style %-9ld in oak\r\n",
                              i, "SHORTNAME", i);
        std::fwrite(line, 1, static_cast<size_t>(n), file);
    }
    return std::fclose(file) == 0;
}

// A file of `mib` MiB made by repeating one block of lines.
bool write_repeated(const std::string& path, long mib) {
    std::string block;
    char line[128];
    for (int i = 0; block.size() < (1u << 20); ++i) {
        int n = std::snprintf(line, sizeof line, "%06d some text of one line of the report\r\n", i);
        block.append(line, static_cast<size_t>(n));
    }
    block.resize(1u << 20);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    for (long i = 0; i < mib; ++i) std::fwrite(block.data(), 1, block.size(), file);
    return std::fclose(file) == 0;
}

std::string self_path() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "bench_viewer_index";
    buffer[n] = '\0';
    return buffer;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--view") == 0) {
        start_real_platform("bench_viewer_index", false);
        return view_text_file(argv[2], argv[2]) == 0 ? 0 : 1;
    }
    long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
    long large_mib = argc > 2 ? std::atol(argv[2]) : 1024;

    char pattern[] = "/tmp/bench_viewer_index_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    std::string dir = pattern;
    std::string self = self_path();

    int failures = 0;
    if (!write_lines(dir + "/LINES.TXT", lines)) return 1;
    ChildResult wc{};
    ChildResult view{};
    best_of_both({"wc", "-l", dir + "/LINES.TXT"}, {self, "--view", "LINES.TXT"}, dir, &wc, &view);
    std::printf("index of %ld lines: viewer %.3f s, wc -l %.3f s, ratio %.2f (target <= 1.5)\n",
                lines, view.seconds, wc.seconds, view.seconds / wc.seconds);
    if (view.status != 0 || wc.status != 0) {
        std::printf("a run failed: viewer status %d, wc status %d\n", view.status, wc.status);
        ++failures;
    }
    std::remove((dir + "/LINES.TXT").c_str());

    if (large_mib > 0) {
        if (!write_lines(dir + "/SMALL.TXT", 16) || !write_repeated(dir + "/LARGE.TXT", large_mib))
            return 1;
        ChildResult small = run_child({self, "--view", "SMALL.TXT"}, dir);
        ChildResult large = run_child({self, "--view", "LARGE.TXT"}, dir);
        std::printf(
            "peak memory: %ld MiB file %ld KiB, 1 KiB file %ld KiB, ratio %.3f (target "
            "<= 1.10)\n",
            large_mib, large.max_rss_kib, small.max_rss_kib,
            static_cast<double>(large.max_rss_kib) / static_cast<double>(small.max_rss_kib));
        if (small.status != 0 || large.status != 0) {
            std::printf("a run failed: small status %d, large status %d\n", small.status,
                        large.status);
            ++failures;
        }
        std::remove((dir + "/SMALL.TXT").c_str());
        std::remove((dir + "/LARGE.TXT").c_str());
    }
    std::remove((dir + "/REVIEW.$$$").c_str());
    rmdir(dir.c_str());
    return failures == 0 ? 0 : 1;
}
