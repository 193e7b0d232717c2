// Opening each file found in one directory through the drive layer, in
// directories of 100, 1,000 and 10,000 files, against the host's own open
// of the same file (openat in the directory: the limit) and against `cat`
// given the same names (the tool a user knows). Every step opens 10,000
// files a round (the small directories' files again and again), and the
// steps of all three sizes take turns in one series. The lookup goes over
// the cached listing, so the cost per open stays about the same at every
// size. Then the cost of the checks on a change: creating over an existing
// file (and opening one for writing) through the layer against the host's
// open with the same intent, and creating over it with `truncate -s 0`.
//
// bench_drive_lookup [rounds]
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/clib/dos_calls.h"
#include "tests/support/test_platform.h"

namespace {

const int SIZES[3] = {100, 1000, 10000};
constexpr int OPENS_PER_ROUND = 10000;
constexpr int CHANGES_PER_ROUND = 2000;

// One directory of the drive: its files as the layer found them.
struct Folder {
    int files = 0;
    std::string host_dir;
    std::string dos_dir;  // "C:\D100"
    std::vector<std::string> names;
    int dir_fd = -1;
};

bool fill_folder(TestPlatform& platform, const std::string& drive_dir, Folder& folder) {
    folder.host_dir = drive_dir + "/D" + std::to_string(folder.files);
    folder.dos_dir = "C:\\D" + std::to_string(folder.files);
    make_host_dir(folder.host_dir);
    for (int i = 0; i < folder.files; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "/F%07d.DAT", i);
        write_file(folder.host_dir + name, "x");
    }
    platform.drives()->drop_caches();
    std::string pattern = folder.dos_dir + "\\*.DAT";
    dos::FindBlock block;
    for (int r = dos_find_first(pattern.c_str(), 0, &block); r == 0; r = dos_find_next(&block))
        folder.names.push_back(block.name);
    if (static_cast<int>(folder.names.size()) != folder.files) {
        std::fprintf(stderr, "found %zu of %d files\n", folder.names.size(), folder.files);
        return false;
    }
    folder.dir_fd = ::open(folder.host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return folder.dir_fd >= 0;
}

// The three steps of one folder: the layer's opens, the host's, cat's.
void add_open_steps(const Folder& folder, std::vector<bench::Step>& steps) {
    const int passes = OPENS_PER_ROUND / folder.files;
    std::vector<std::string> paths;
    for (const std::string& name : folder.names) paths.push_back(folder.dos_dir + "\\" + name);
    bench::Step layer = bench::work_step("layer open", OPENS_PER_ROUND, [paths, passes] {
        for (int pass = 0; pass < passes; ++pass)
            for (const std::string& path : paths) {
                int handle = dos_open(path.c_str(), dos::OPEN_READ);
                if (handle < 0) return false;
                dos_close(handle);
            }
        return true;
    });
    const Folder* f = &folder;
    bench::Step host = bench::work_step("host openat", OPENS_PER_ROUND, [f, passes] {
        for (int pass = 0; pass < passes; ++pass)
            for (const std::string& name : f->names) {
                int fd = ::openat(f->dir_fd, name.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd < 0) return false;
                ::close(fd);
            }
        return true;
    });
    bench::Command cat{"cat", {"cat"}, folder.host_dir, {}, {}, ""};
    for (int pass = 0; pass < passes; ++pass)
        cat.words.insert(cat.words.end(), folder.names.begin(), folder.names.end());
    steps.push_back(layer);
    steps.push_back(host);
    steps.push_back(bench::child_step(cat, OPENS_PER_ROUND));
}

bool measure_opens(TestPlatform& platform, const std::string& drive_dir, int rounds) {
    Folder folders[3];
    std::vector<bench::Step> steps;
    for (int s = 0; s < 3; ++s) {
        folders[s].files = SIZES[s];
        if (!fill_folder(platform, drive_dir, folders[s])) return false;
    }
    for (const Folder& folder : folders) add_open_steps(folder, steps);
    bench::Series series = bench::run_steps_in_turn(steps, rounds);
    for (Folder& folder : folders) ::close(folder.dir_fd);
    if (!bench::all_steps_went_right(steps, series)) return false;
    std::printf("opening each file found in a directory, per open:\n");
    for (int s = 0; s < 3; ++s) {
        const std::vector<bench::Step> mine(steps.begin() + 3 * s, steps.begin() + 3 * s + 3);
        bench::Series own;
        own.runs.assign(series.runs.begin() + 3 * s, series.runs.begin() + 3 * s + 3);
        std::printf("%6d files: %s\n", SIZES[s], bench::step_times_text(mine, own).c_str());
        std::printf("  layer / host openat %s, layer / cat %s",
                    bench::ratio_text(own, 0, 1).c_str(), bench::ratio_text(own, 0, 2).c_str());
        if (s > 0)
            std::printf(", layer %d / layer 100 files %s (constant per open: about 1)", SIZES[s],
                        bench::ratio_text(series, 3 * s, 0).c_str());
        std::printf("\n");
    }
    return true;
}

bench::Step repeated(const char* label, std::function<bool()> call) {
    return bench::work_step(label, CHANGES_PER_ROUND, [call] {
        for (int k = 0; k < CHANGES_PER_ROUND; ++k)
            if (!call()) return false;
        return true;
    });
}

bool close_handle(int handle) { return handle >= 0 && dos_close(handle) == 0; }

bool close_fd(int fd) { return fd >= 0 && ::close(fd) == 0; }

// Creating over (and opening for writing) the first file of the directory
// of `files` files.
bool measure_changes(const std::string& drive_dir, int files, int rounds) {
    std::string host = drive_dir + "/D" + std::to_string(files) + "/F0000000.DAT";
    std::string dos_path = "C:\\D" + std::to_string(files) + "\\F0000000.DAT";
    bench::Command truncate{"truncate -s 0", {"truncate", "-s", "0"}, "", {}, {}, ""};
    for (int k = 0; k < CHANGES_PER_ROUND; ++k) truncate.words.push_back(host);
    const std::vector<bench::Step> steps{
        repeated("layer create", [dos_path] { return close_handle(dos_create(dos_path.c_str())); }),
        repeated("host open O_CREAT|O_TRUNC",
                 [host] {
                     return close_fd(
                         ::open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
                 }),
        bench::child_step(truncate, CHANGES_PER_ROUND),
        repeated(
            "layer open for writing",
            [dos_path] { return close_handle(dos_open(dos_path.c_str(), dos::OPEN_READ_WRITE)); }),
        repeated("host open O_RDWR",
                 [host] { return close_fd(::open(host.c_str(), O_RDWR | O_CLOEXEC)); }),
    };
    bench::Series series = bench::run_steps_in_turn(steps, rounds);
    if (!bench::all_steps_went_right(steps, series)) return false;
    std::printf("%6d files: %s\n", files, bench::step_times_text(steps, series).c_str());
    std::printf(
        "  create: layer / host open %s, layer / truncate %s; open for writing: layer / host "
        "open %s\n",
        bench::ratio_text(series, 0, 1).c_str(), bench::ratio_text(series, 0, 2).c_str(),
        bench::ratio_text(series, 3, 4).c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 11;
    TestPlatform platform;
    std::string c = platform.map_drive('C');
    if (platform.drives() == nullptr) {
        std::fprintf(stderr, "%s\n", platform.problem().c_str());
        return 1;
    }
    if (!measure_opens(platform, c, rounds)) return 1;
    std::printf("creating over a file and opening one for writing, per call:\n");
    for (int files : SIZES)
        if (!measure_changes(c, files, rounds)) return 1;
    return 0;
}
