// DRAVELIN DET < /dev/null, from its start to its exit (the report and the
// viewer's index included), over run directories of 1,000, 10,000 and
// 100,000 catalog files of about 1.3 KB, against the minimal reader (one
// directory read, then each file opened, read whole in 64 KiB reads and
// closed: the limit) and against `cat` of the same files (through find, as
// a user would for so many names). The commands run in turn in one run; each
// figure is the median with its spread. The lister's peak memory comes from
// its own runs at each size; its growth is given in bytes a file.
//
// bench_lister [rounds]        bench_lister --read DIRECTORY (the minimal reader)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/support/host_files.h"
#include "tests/support/tagged_writer.h"

namespace {

const char* const PREFIXES[10] = {"PD", "PC", "PS", "PL", "PI", "PE", "", "", "", ""};
const char* const EXTENSIONS[10] = {"DAT", "DAT", "DAT", "DAT", "DAT",
                                    "DAT", "MGR", "FGR", "WGR", "DGR"};
const int SIZES[3] = {1000, 10000, 100000};

// About 1.3 KB: a few records in front, then the names in field blocks.
std::string catalog_file(int index) {
    tagged::Writer w;
    w.record(-3, std::string(300, '\x11'));
    w.product_kind(-170, 2, 1, 44, 8, tagged::kind_check(8));
    w.long_record(std::string(400, '\x22'));
    char short_name[16];
    std::snprintf(short_name, sizeof short_name, "%06d", index);
    w.field_names(short_name, "Benchmark catalog entry " + std::to_string(index));
    return w.bytes();
}

// Files of every category in turn, and the PMATRIAL.DAT a run directory has.
bool build_run_directory(const std::string& dir, int files) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (int i = 0; i < files; ++i) {
        int category = i % 10;
        char name[32];
        // Eight letters at most: the prefix (or an N) and six digits.
        std::snprintf(name, sizeof name, "%s%06d.%s",
                      PREFIXES[category][0] ? PREFIXES[category] : "N", i, EXTENSIONS[category]);
        if (!write_file(dir + "/" + name, catalog_file(i))) return false;
    }
    return write_file(dir + "/PMATRIAL.DAT", catalog_file(0));
}

long report_lines(const std::string& path) {
    std::FILE* report = std::fopen(path.c_str(), "rb");
    long lines = 0;
    if (report == nullptr) return 0;
    for (int c = std::fgetc(report); c != EOF; c = std::fgetc(report)) lines += c == '\n';
    std::fclose(report);
    return lines;
}

struct SizeFigures {
    long lister_rss_kib;
};

bool measure(const std::string& dir, int files, int rounds, SizeFigures* figures) {
    bench::Command lister{"dravelin DET",
                          {DRAVELIN_PATH, "DET"},
                          dir,
                          {"DOS_DRIVE_C=" + dir, "DOS_MOUSE=off"},
                          {"DBDIR"},
                          ""};
    bench::Command reader{"minimal reader", {bench::self_path(), "--read", dir}, dir, {}, {}, ""};
    bench::Command cat{"find -exec cat",
                       {"find", ".", "-maxdepth", "1", "-type", "f", "(", "-name", "*.DAT", "-o",
                        "-name", "*GR", ")", "-exec", "cat", "{}", "+"},
                       dir,
                       {},
                       {},
                       ""};
    const std::vector<bench::Command> commands{lister, reader, cat};
    bench::Series series = bench::run_in_turn(commands, rounds);
    if (!bench::all_ended_as_expected(commands, series)) return false;
    // The report must hold a line for every file, or nothing was measured.
    long lines = report_lines(dir + "/DRAVELIN.TXT");
    if (lines < files) {
        std::fprintf(stderr, "the report has only %ld lines for %d files\n", lines, files);
        return false;
    }
    std::printf("%7d files: %s\n", files, bench::times_text(commands, series).c_str());
    std::printf("  dravelin / minimal reader %s (floor <= %s), dravelin / cat %s\n",
                bench::ratio_text(series, 0, 1).c_str(), files <= 1000 ? "2.0" : "1.5",
                bench::ratio_text(series, 0, 2).c_str());
    figures->lister_rss_kib = bench::median_rss_kib(series.runs[0]);
    std::printf("  peak memory: dravelin %ld KiB, minimal reader %ld KiB\n",
                figures->lister_rss_kib, bench::median_rss_kib(series.runs[1]));
    return true;
}

// The catalog files alone: the report and the viewer's index are not read.
bool is_catalog_file(const char* name) {
    size_t length = std::strlen(name);
    return length > 4 && (std::strcmp(name + length - 4, ".DAT") == 0 ||
                          std::strcmp(name + length - 2, "GR") == 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--read") == 0)
        return bench::read_directory_files(argv[2], is_catalog_file) >= 0 ? 0 : 1;
    int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    const std::string base =
        std::filesystem::temp_directory_path() / ("bench_lister." + std::to_string(getpid()));
    SizeFigures figures[3];
    bool ok = true;
    for (int s = 0; s < 3 && ok; ++s) {
        std::string dir = base + "/" + std::to_string(SIZES[s]);
        ok = build_run_directory(dir, SIZES[s]) && measure(dir, SIZES[s], rounds, &figures[s]);
        if (!std::getenv("BENCH_KEEP")) std::filesystem::remove_all(dir);
    }
    if (ok) {
        for (int s = 1; s < 3; ++s) {
            double bytes =
                static_cast<double>(figures[s].lister_rss_kib - figures[0].lister_rss_kib) *
                1024.0 / (SIZES[s] - SIZES[0]);
            std::printf("memory growth from %d to %d files: %.1f bytes a file (floor <= 32)\n",
                        SIZES[0], SIZES[s], bytes);
        }
    }
    if (!std::getenv("BENCH_KEEP")) std::filesystem::remove_all(base);
    return ok ? 0 : 1;
}
