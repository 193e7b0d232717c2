// The viewer's index build against `wc -l` of the same text (the tool a
// user knows) and against the minimal reader (the file read whole in
// 64 KiB reads: the limit of getting the bytes), at 100,000, 1,000,000 and
// 10,000,000 lines, the commands in turn in one run, each figure the median
// with its spread. The viewer's peak memory is taken from its own runs at
// each size, and for a large text (1 GiB by default) against a 1 KiB one.
// Each viewer run is a child process on the real platform (output to
// /dev/null, no input, so the viewer closes as soon as it has shown the
// text).
//
// bench_viewer_index [rounds [large_mib]]   (defaults 7 and 1024; a
// large_mib of 0 leaves out the large text)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "console/viewer.h"
#include "platform/linux/real_platform.h"

namespace {

const long SIZES[3] = {100000, 1000000, 10000000};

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

bench::Command viewer_of(const std::string& dir, const std::string& name) {
    return {"viewer", {bench::self_path(), "--view", name}, dir, {"DOS_DRIVE_C=" + dir}, {}, ""};
}

bool measure_lines(const std::string& dir, long lines, int rounds) {
    const std::string path = dir + "/LINES.TXT";
    if (!write_lines(path, lines)) return false;
    bench::Command wc{"wc -l", {"wc", "-l", path}, dir, {}, {}, ""};
    bench::Command reader{"minimal reader", {bench::self_path(), "--read", path}, dir, {}, {}, ""};
    const std::vector<bench::Command> commands{viewer_of(dir, "LINES.TXT"), wc, reader};
    bench::Series series = bench::run_in_turn(commands, rounds);
    std::remove(path.c_str());
    if (!bench::all_ended_as_expected(commands, series)) return false;
    std::printf("%8ld lines: %s\n", lines, bench::times_text(commands, series).c_str());
    std::printf(
        "  viewer / wc -l %s (floor <= 1.1), viewer / minimal reader %s; peak memory: viewer "
        "%ld KiB, wc -l %ld KiB\n",
        bench::ratio_text(series, 0, 1).c_str(), bench::ratio_text(series, 0, 2).c_str(),
        bench::median_rss_kib(series.runs[0]), bench::median_rss_kib(series.runs[1]));
    return true;
}

bool measure_large(const std::string& dir, long large_mib) {
    if (!write_lines(dir + "/SMALL.TXT", 16) || !write_repeated(dir + "/LARGE.TXT", large_mib))
        return false;
    const std::vector<bench::Command> commands{viewer_of(dir, "SMALL.TXT"),
                                               viewer_of(dir, "LARGE.TXT")};
    bench::Series series = bench::run_in_turn(commands, 3);
    std::remove((dir + "/SMALL.TXT").c_str());
    std::remove((dir + "/LARGE.TXT").c_str());
    if (!bench::all_ended_as_expected(commands, series)) return false;
    long small = bench::median_rss_kib(series.runs[0]);
    long large = bench::median_rss_kib(series.runs[1]);
    std::printf(
        "peak memory: %ld MiB text %ld KiB, 1 KiB text %ld KiB, ratio %.3f (floor <= 1.10)\n",
        large_mib, large, small, static_cast<double>(large) / static_cast<double>(small));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--view") == 0) {
        start_real_platform({.name = "bench_viewer_index",
                             .installer = false,
                             .motion_request = nullptr,
                             .out_of_memory_status = 255});
        return view_text_file(argv[2], argv[2]) == 0 ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--read") == 0)
        return bench::read_one_file(argv[2]) >= 0 ? 0 : 1;
    int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    long large_mib = argc > 2 ? std::atol(argv[2]) : 1024;

    char pattern[] = "/tmp/bench_viewer_index_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    std::string dir = pattern;
    bool ok = true;
    for (long lines : SIZES) ok = ok && measure_lines(dir, lines, rounds);
    if (ok && large_mib > 0) ok = measure_large(dir, large_mib);
    std::remove((dir + "/REVIEW.$$$").c_str());
    rmdir(dir.c_str());
    return ok ? 0 : 1;
}
