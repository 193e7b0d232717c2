// XCOPY /S of a tree in a batch program run by quorvel-command, against
// `cp -r` of the same tree (the tool a user knows) and against `cp -r
// --preserve=timestamps` (XCOPY keeps each file's time, as the copy must),
// at three sizes: 20, 200 and 400 directories of 25 files of 1 KiB. The
// target is removed before every run, outside the timing.
//
// bench_xcopy_tree [rounds]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int FILES_PER_DIRECTORY = 25;
constexpr int DIRECTORY_COUNTS[3] = {20, 200, 400};

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string numbered(const char* prefix, int n, const char* suffix) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%03d%s", prefix, n, suffix);
    return name;
}

void build_tree(const fs::path& source, int directories) {
    const std::string bytes(1024, 'x');
    for (int d = 0; d < directories; ++d) {
        fs::path directory = source / numbered("D", d, "");
        fs::create_directories(directory);
        for (int f = 0; f < FILES_PER_DIRECTORY; ++f)
            write_text(directory / numbered("F", f, ".DAT"), bytes);
    }
}

struct Targets {
    fs::path work;
};

// Before every run: no target left from that command's run before.
void remove_target(int command, void* context) {
    const Targets* targets = static_cast<const Targets*>(context);
    static const char* const TARGETS[] = {"DST", "CPDST", "CPTDST"};
    fs::remove_all(targets->work / TARGETS[command]);
}

// Whether the copy left every file.
bool complete(const fs::path& target, int directories) {
    long files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(target))
        if (entry.is_regular_file()) ++files;
    return files == static_cast<long>(directories) * FILES_PER_DIRECTORY;
}

bool measure(const fs::path& work, int directories, int rounds) {
    fs::remove_all(work);
    fs::create_directories(work);
    build_tree(work / "SRC", directories);
    write_text(work / "X.BAT", "@XCOPY SRC DST\\ /S\r\n");
    bench::Command xcopy{"xcopy /s",      {QUORVEL_COMMAND_PATH, "/C", "X.BAT"},
                         work.string(),   {"DOS_DRIVE_C=" + work.string()},
                         {"DOS_DRIVE_A"}, ""};
    bench::Command cp{"cp -r", {"cp", "-r", "SRC", "CPDST"}, work.string(), {}, {}, ""};
    bench::Command cp_times{"cp -r --preserve=timestamps",
                            {"cp", "-r", "--preserve=timestamps", "SRC", "CPTDST"},
                            work.string(),
                            {},
                            {},
                            ""};
    const std::vector<bench::Command> commands{xcopy, cp, cp_times};
    Targets targets{work};
    bench::Series series = bench::run_in_turn(commands, rounds, remove_target, &targets);
    // The last round's copies are still there: each must be whole.
    bool whole = complete(work / "DST", directories) && complete(work / "CPDST", directories);
    fs::remove_all(work);
    if (!bench::all_ended_as_expected(commands, series)) return false;
    if (!whole) {
        std::fprintf(stderr, "bench_xcopy_tree: a copy of %d directories is not whole\n",
                     directories);
        return false;
    }
    std::printf("%4d directories x %d files of 1 KiB: %s\n", directories, FILES_PER_DIRECTORY,
                bench::times_text(commands, series).c_str());
    std::printf(
        "  xcopy / cp -r %s (floor <= 1.5 at 200 directories), xcopy / cp -r "
        "--preserve=timestamps %s; peak memory: xcopy %ld KiB, cp %ld KiB\n",
        bench::ratio_text(series, 0, 1).c_str(), bench::ratio_text(series, 0, 2).c_str(),
        bench::median_rss_kib(series.runs[0]), bench::median_rss_kib(series.runs[1]));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
    fs::path work = fs::temp_directory_path() / ("bench_xcopy_tree." + std::to_string(getpid()));
    bool ok = true;
    for (int directories : DIRECTORY_COUNTS) ok = ok && measure(work, directories, rounds);
    fs::remove_all(work);
    return ok ? 0 : 1;
}
