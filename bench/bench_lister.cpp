// Times DRAVELIN DET on a run directory of 10,000 catalog files against cat
// of the same files, in one run, and compares the child's peak memory for
// 10,000 files with that for 100 files.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/host_files.h"
#include "tests/support/sample_rundir.h"
#include "tests/support/tagged_writer.h"

namespace {

const char* const PREFIXES[10] = {"PD", "PC", "PS", "PL", "PI", "PE", "", "", "", ""};
const char* const EXTENSIONS[10] = {"DAT", "DAT", "DAT", "DAT", "DAT",
                                    "DAT", "MGR", "FGR", "WGR", "DGR"};

// About 1 KiB: a few records in front, then the names in field blocks.
std::string catalog_file(int index) {
    tagged::Writer w;
    w.record(-3, std::string(300, '\x11'));
    w.product_kind(-170, 2, 1, 44, 8, tagged::kind_check(8));
    w.long_record(std::string(400, '\x22'));
    char short_name[16];
    std::snprintf(short_name, sizeof short_name, "N%05d", index);
    w.field_names(short_name, "Benchmark catalog entry " + std::to_string(index));
    return w.bytes();
}

// extension: "" for the catalog categories' own names, else every file
// gets it (so that no category matches).
std::vector<std::string> build_run_directory(const std::string& dir, int files,
                                             const char* extension = "") {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::vector<std::string> paths;
    for (int i = 0; i < files; ++i) {
        int category = i % 10;
        char name[32];
        std::snprintf(name, sizeof name, "%sN%05d.%s", PREFIXES[category], i,
                      extension[0] ? extension : EXTENSIONS[category]);
        std::string path = dir + "/" + name;
        if (!write_file(path, catalog_file(i))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::exit(1);
        }
        paths.push_back(path);
    }
    // PMATRIAL.DAT is not needed with DET, but a run directory has one.
    write_file(dir + "/PMATRIAL.DAT", catalog_file(0));
    return paths;
}

struct ChildRun {
    double seconds;
    long max_rss_kib;
    int status;
};

ChildRun run_child(const std::vector<std::string>& argv, const std::string& dir) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        int in = open("/dev/null", O_RDONLY);
        int out = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(out, 1);
        setenv("DOS_DRIVE_C", dir.c_str(), 1);
        setenv("DOS_MOUSE", "off", 1);
        unsetenv("DBDIR");
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace

int main() {
    const std::string base = std::filesystem::temp_directory_path() / "bench_lister";
    const std::string big = base + "/big";
    const std::string small = base + "/small";
    std::vector<std::string> big_files = build_run_directory(big, 10000);
    build_run_directory(small, 100);
    const std::string unmatched = base + "/unmatched";
    build_run_directory(unmatched, 10000, "XYZ");

    std::vector<std::string> cat_argv{"cat"};
    cat_argv.insert(cat_argv.end(), big_files.begin(), big_files.end());
    const std::vector<std::string> lister_argv{DRAVELIN_PATH, "DET"};

    double best_lister = 1e9;
    double best_cat = 1e9;
    for (int round = 0; round < 5; ++round) {
        ChildRun lister = run_child(lister_argv, big);
        if (lister.status != 0) {
            std::fprintf(stderr, "DRAVELIN ended with status %d\n", lister.status);
            return 1;
        }
        ChildRun cat = run_child(cat_argv, big);
        if (lister.seconds < best_lister) best_lister = lister.seconds;
        if (cat.seconds < best_cat) best_cat = cat.seconds;
    }
    std::printf("DRAVELIN DET, 10,000 files: %.3f s; cat of the same files: %.3f s\n", best_lister,
                best_cat);
    std::printf("ratio DRAVELIN / cat: %.2f (target <= 2.0)\n", best_lister / best_cat);

    // The report must hold a line for every file, or nothing was measured.
    std::FILE* report = std::fopen((big + "/DRAVELIN.TXT").c_str(), "rb");
    long lines = 0;
    if (report) {
        for (int c = std::fgetc(report); c != EOF; c = std::fgetc(report)) lines += c == '\n';
        std::fclose(report);
    }
    if (lines < 10000) {
        std::fprintf(stderr, "the report has only %ld lines\n", lines);
        return 1;
    }

    ChildRun big_run = run_child(lister_argv, big);
    ChildRun small_run = run_child(lister_argv, small);
    long growth = big_run.max_rss_kib - small_run.max_rss_kib;
    std::printf(
        "peak memory: %ld KiB for 10,000 files, %ld KiB for 100 files, growth %ld KiB "
        "(target <= 1536 KiB)\n",
        big_run.max_rss_kib, small_run.max_rss_kib, growth);
    ChildRun unmatched_run = run_child(lister_argv, unmatched);
    std::printf(
        "  of it the directory listing alone (10,000 files that no category matches): "
        "%ld KiB over 100 files\n",
        unmatched_run.max_rss_kib - small_run.max_rss_kib);
    std::filesystem::remove_all(base);
    return 0;
}
