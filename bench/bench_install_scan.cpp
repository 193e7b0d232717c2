// The installer's walk of the hard disk against `find` over the same tree
// (the tool a user knows) and against `find` made to look at each entry's
// size and time, as a DOS directory search reports them, at three sizes:
// 150, 1,500 and 6,000 directories of 20 files. The installer runs from its
// start to the end of the scan (its input ends at the first question after
// it). Above its queue limit the walk stops early, which is not speed: the
// figures are compared per directory visited. The names of one level have
// one length, so the number the walk visits follows from the queue limit.
//
// bench_install_scan [rounds]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "installer/sequence/install_state.h"

namespace fs = std::filesystem;

namespace {

constexpr int FILES_PER_DIRECTORY = 20;

struct TreeSize {
    int top_directories;
    int subdirectories;  // in each top directory
};
const TreeSize SIZES[3] = {{30, 4}, {30, 49}, {60, 99}};

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string two_digits(const char* prefix, int n) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%02d", prefix, n);
    return name;
}

void build_tree(const fs::path& root, const TreeSize& size) {
    for (int top = 0; top < size.top_directories; ++top) {
        fs::path upper = root / two_digits("TOP", top);
        std::vector<fs::path> directories = {upper};
        for (int sub = 0; sub < size.subdirectories; ++sub)
            directories.push_back(upper / two_digits("SUB", sub));
        for (const fs::path& directory : directories) {
            fs::create_directories(directory);
            for (int file = 0; file < FILES_PER_DIRECTORY; ++file)
                write_text(directory / two_digits("FILE", file).append(".DAT"), "x");
        }
    }
}

// The directories the walk visits: the root, then each one queued before
// the queue passed its limit ("\TOPnn" and "\TOPnn\SUBnn", each with its
// terminating zero, after the root's empty path).
int directories_visited(const TreeSize& size) {
    int queued = 1;  // the root's ""
    int visited = 1;
    for (int top = 0; top < size.top_directories && queued <= SCAN_QUEUE_LIMIT; ++top) {
        queued += 7;
        ++visited;
    }
    const int tops_queued = visited - 1;
    for (int top = 0; top < tops_queued; ++top)
        for (int sub = 0; sub < size.subdirectories && queued <= SCAN_QUEUE_LIMIT; ++sub) {
            queued += 13;
            ++visited;
        }
    return visited;
}

bool measure(const fs::path& work, const TreeSize& size, int rounds) {
    fs::path tree = work / "c";
    fs::path disk = work / "a";
    fs::remove_all(work);
    fs::create_directories(tree);
    fs::create_directories(disk);
    build_tree(tree, size);
    // A DESIGN disk 1: the scan runs, then the mouse question meets the end
    // of input.
    write_text(disk / "DISKLIST", "DESIGN.PAR\r\n");
    write_text(disk / "DESIGN.PAR", "key");
    bench::Command install{"install",
                           {INSTALL_PATH},
                           tree.string(),
                           {"DOS_DRIVE_C=" + tree.string(), "DOS_DRIVE_A=" + disk.string()},
                           {},
                           ""};
    bench::Command find{"find", {"find", tree.string()}, tree.string(), {}, {}, ""};
    bench::Command find_stat{
        "find -printf", {"find", tree.string(), "-printf", "%s %T@\\n"}, tree.string(), {}, {}, ""};
    install.expected_status = 1;
    const std::vector<bench::Command> commands{install, find, find_stat};
    bench::Series series = bench::run_in_turn(commands, rounds);
    fs::remove_all(work);
    if (!bench::all_ended_as_expected(commands, series)) return false;
    int all = size.top_directories * (size.subdirectories + 1) + 1;
    int visited = directories_visited(size);
    // Per directory visited: the installer's time for its share of the
    // tree against find's for the whole tree.
    double share = static_cast<double>(all) / visited;
    std::printf("%5d directories x %d files, %d visited by the walk: %s\n", all,
                FILES_PER_DIRECTORY, visited, bench::times_text(commands, series).c_str());
    std::printf(
        "  per directory visited: install / find %s (floor <= 0.9), install / find "
        "-printf %s; peak memory: install %ld KiB, find %ld KiB\n",
        bench::ratio_text(series, 0, 1, share).c_str(),
        bench::ratio_text(series, 0, 2, share).c_str(), bench::median_rss_kib(series.runs[0]),
        bench::median_rss_kib(series.runs[1]));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
    fs::path work = fs::temp_directory_path() / ("bench_install_scan." + std::to_string(getpid()));
    bool ok = true;
    for (const TreeSize& size : SIZES) ok = ok && measure(work, size, rounds);
    fs::remove_all(work);
    return ok ? 0 : 1;
}
