// Copying every file of one large directory through the drive layer, from
// a FAT16 disk image (made with mkfs.fat and mcopy) and from a folder
// holding the same files, in directories of 1,500, 3,000, 6,000 and 12,000
// files: one search of the directory, then for each file an open, a read
// of it whole and a close, into memory (the copies' creates and writes on
// drive C: cost the same from either source and, a few milliseconds each
// with their flushes, would hide the difference). Opening file after file
// of one image directory must not walk the directory each time: the image
// should stay within 1.5 x the folder at every size. The two steps of one
// size take turns; skipped without the tools.
//
// bench_fat_directory [rounds]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/clib/dos_calls.h"
#include "tests/support/fat_images.h"
#include "tests/support/test_platform.h"

namespace {

const int SIZES[4] = {1500, 3000, 6000, 12000};

// The names a search of the directory finds.
std::vector<std::string> search(const std::string& dos_dir) {
    std::vector<std::string> names;
    std::string pattern = dos_dir + "\\*.*";
    dos::FindBlock block;
    for (int r = dos_find_first(pattern.c_str(), 0, &block); r == 0; r = dos_find_next(&block))
        names.push_back(block.name);
    return names;
}

// Every file of the directory read whole into memory.
bool copy_all(const std::string& dos_dir, size_t expected) {
    std::vector<std::string> names = search(dos_dir);
    if (names.size() != expected) return false;
    char buffer[4096];
    std::string copy;
    for (const std::string& name : names) {
        std::string from = dos_dir + "\\" + name;
        int in = dos_open(from.c_str(), dos::OPEN_READ);
        if (in < 0) return false;
        copy.clear();
        long got;
        while ((got = dos_read(in, buffer, sizeof buffer)) > 0)
            copy.append(buffer, static_cast<size_t>(got));
        dos_close(in);
        if (got < 0 || copy.empty()) return false;
    }
    return true;
}

bool measure(int files, int rounds) {
    TestPlatform platform;
    std::string folder = platform.map_drive('B');
    std::string source = folder + "/BIG";
    make_host_dir(source);
    for (int i = 0; i < files; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "/F%07d.DAT", i);
        write_file(source + name, "file " + std::to_string(i) + "\r\n");
    }
    std::string image = platform.root + "/big.img";
    if (!make_fat_image(image, 32768, 16, 0x0B16D1E5) || !image_put(image, source, "::BIG")) {
        std::fprintf(stderr, "bench_fat_directory: the image cannot be made\n");
        return false;
    }
    platform.map_drive_to('A', image);
    if (platform.drives() == nullptr) {
        std::fprintf(stderr, "bench_fat_directory: %s\n", platform.problem().c_str());
        return false;
    }
    auto count = static_cast<size_t>(files);
    std::vector<bench::Step> steps;
    steps.push_back(bench::work_step("image", static_cast<double>(files),
                                     [count] { return copy_all("A:\\BIG", count); }));
    steps.push_back(bench::work_step("folder", static_cast<double>(files),
                                     [count] { return copy_all("B:\\BIG", count); }));
    bench::Series series = bench::run_steps_in_turn(steps, rounds);
    if (!bench::all_steps_went_right(steps, series)) return false;
    const double image_whole = bench::spread_of(bench::seconds_of(series.runs[0])).median * files;
    const double folder_whole = bench::spread_of(bench::seconds_of(series.runs[1])).median * files;
    std::printf("%d files, per file: %s\n", files, bench::step_times_text(steps, series).c_str());
    std::printf("  whole directory: image %.3f s, folder %.3f s, image / folder %s\n", image_whole,
                folder_whole, bench::ratio_text(series, 0, 1).c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    std::string missing = missing_fat_tools();
    if (!missing.empty()) {
        std::printf("bench_fat_directory skipped: %s\n", missing.c_str());
        return 0;
    }
    bool ok = true;
    for (int files : SIZES) ok = ok && measure(files, rounds);
    return ok ? 0 : 1;
}
