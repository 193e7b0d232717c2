// What noticing a swapped disk costs: opens of a file that is there and of
// a name that is not, in folders of 100, 1,000 and 10,000 files on the
// drive current at start (C:) and on another drive (A:), then on a floppy
// image in A: holding a folder of as many (empty) files. Hits cost the same
// everywhere; a miss on C: trusts the directory's time, a miss on A: reads
// the directory again. Each is compared with the host's open of the same
// name (the limit) and with the tool a user knows: `cat` of the name given
// again and again, and `mdir -b` of the image's name (mtools; skipped when
// it is not installed). The steps of one folder size take turns.
//
// bench_drive_misses [rounds]
#include <fcntl.h>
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

const int SIZES[3] = {100, 1000, 10000};
constexpr int HITS = 2000;  // opens a round of a name that is there

// Opens a round through the layer of a name that is not there, and of any
// name on the image: fewer in larger folders, as each reads the directory.
int slow_opens(int files) { return files >= 10000 ? 20 : 200000 / files; }
const char* const MISSING = "NOTHERE.DAT";

std::string folder_name(int files) {
    char name[16];
    std::snprintf(name, sizeof name, "D%d", files);
    return name;
}

std::string hit_name(int files) {
    char name[24];
    std::snprintf(name, sizeof name, "F%07d.DAT", files / 2);
    return name;
}

void fill(const std::string& dir, int files, const std::string& bytes) {
    make_host_dir(dir);
    for (int i = 0; i < files; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "/F%07d.DAT", i);
        write_file_behind(dir + name, bytes);
    }
    set_host_mtime(dir, 1500000000, 0);  // long settled
}

// `count` opens through the layer (closed again when one opens); each must
// open when `present`, fail when not.
bench::Step layer_opens(const std::string& label, const std::string& path, bool present,
                        int count) {
    return bench::work_step(label, count, [path, present, count] {
        for (int k = 0; k < count; ++k) {
            int handle = dos_open(path.c_str(), dos::OPEN_READ);
            if ((handle >= 0) != present) return false;
            if (handle >= 0) dos_close(handle);
        }
        return true;
    });
}

bench::Step host_opens(const std::string& label, const std::string& path, bool present, int count) {
    return bench::work_step(label, count, [path, present, count] {
        for (int k = 0; k < count; ++k) {
            int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if ((fd >= 0) != present) return false;
            if (fd >= 0) ::close(fd);
        }
        return true;
    });
}

// A tool given the name again and again (it fails on a missing name).
bench::Step tool_over(const std::string& label, std::vector<std::string> words,
                      const std::string& name, bool present, int count, const std::string& dir) {
    for (int k = 0; k < count; ++k) words.push_back(name);
    bench::Command command{label, words, dir, {"MTOOLS_SKIP_CHECK=1"}, {}, ""};
    command.expected_status = present ? 0 : 1;
    return bench::child_step(command, count);
}

bool measure_folders(const std::string& c, int files, int rounds) {
    std::string sub = folder_name(files);
    std::string hit = hit_name(files);
    std::string host_dir = c + "/" + sub;
    const int misses = slow_opens(files);
    const std::vector<bench::Step> steps{
        layer_opens("C: hit", "C:\\" + sub + "\\" + hit, true, HITS),
        layer_opens("C: miss", "C:\\" + sub + "\\" + MISSING, false, misses),
        layer_opens("A: hit", "A:\\" + sub + "\\" + hit, true, HITS),
        layer_opens("A: miss", "A:\\" + sub + "\\" + MISSING, false, misses),
        host_opens("host open hit", host_dir + "/" + hit, true, HITS),
        host_opens("host open miss", host_dir + "/" + MISSING, false, HITS),
        tool_over("cat hit", {"cat"}, hit, true, HITS, host_dir),
        tool_over("cat miss", {"cat"}, MISSING, false, HITS, host_dir),
    };
    bench::Series series = bench::run_steps_in_turn(steps, rounds);
    if (!bench::all_steps_went_right(steps, series)) return false;
    std::printf("%6d files, folders: %s\n", files, bench::step_times_text(steps, series).c_str());
    std::printf(
        "  hit A: / hit C: %s (about 1: hits cost nothing more), miss C: / hit C: %s (at most "
        "about 1: the start drive trusts its times), miss A: / hit C: %s\n",
        bench::ratio_text(series, 2, 0).c_str(), bench::ratio_text(series, 1, 0).c_str(),
        bench::ratio_text(series, 3, 0).c_str());
    std::printf(
        "  against the host's open: hit C: %s, miss C: %s, miss A: %s; against cat: hit C: %s, "
        "miss C: %s, miss A: %s\n",
        bench::ratio_text(series, 0, 4).c_str(), bench::ratio_text(series, 1, 5).c_str(),
        bench::ratio_text(series, 3, 5).c_str(), bench::ratio_text(series, 0, 6).c_str(),
        bench::ratio_text(series, 1, 7).c_str(), bench::ratio_text(series, 3, 7).c_str());
    return true;
}

// A: as a floppy image with a folder of `files` empty files.
bool measure_image(TestPlatform& platform, const std::string& a, int files, int rounds) {
    std::string sub = folder_name(files);
    std::string hit = hit_name(files);
    std::string source = platform.root + "/image_files/" + sub;
    std::string image = platform.root + "/floppy" + std::to_string(files) + ".img";
    make_host_dir(platform.root + "/image_files");
    fill(source, files, "");
    if (!make_fat_image(image, 1440, 12, 1) || !image_put(image, source, "::")) {
        std::fprintf(stderr, "bench_drive_misses: the floppy image of %d files was not made\n",
                     files);
        return false;
    }
    platform.map_drive_to('A', image);
    std::string host_dir = a + "/" + sub;
    const int count = slow_opens(files);
    std::vector<bench::Step> steps{
        layer_opens("image hit", "A:\\" + sub + "\\" + hit, true, count),
        layer_opens("image miss", "A:\\" + sub + "\\" + MISSING, false, count),
        host_opens("host open hit", host_dir + "/" + hit, true, HITS),
        host_opens("host open miss", host_dir + "/" + MISSING, false, HITS),
    };
    const bool mdir = bench::tool_on_path("mdir");
    if (mdir) {
        steps.push_back(tool_over("mdir hit", {"mdir", "-b", "-i", image}, "::" + sub + "/" + hit,
                                  true, count, platform.root));
        steps.push_back(tool_over("mdir miss", {"mdir", "-b", "-i", image},
                                  "::" + sub + "/" + MISSING, false, count, platform.root));
    }
    bench::Series series = bench::run_steps_in_turn(steps, rounds);
    if (!bench::all_steps_went_right(steps, series)) return false;
    std::printf("%6d files, floppy image: %s\n", files,
                bench::step_times_text(steps, series).c_str());
    std::printf("  against the host's open: image hit %s, image miss %s",
                bench::ratio_text(series, 0, 2).c_str(), bench::ratio_text(series, 1, 3).c_str());
    if (mdir)
        std::printf("; against mdir: image hit %s, image miss %s\n",
                    bench::ratio_text(series, 0, 4).c_str(),
                    bench::ratio_text(series, 1, 5).c_str());
    else
        std::printf("; mdir skipped: not installed (mtools)\n");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 11;
    TestPlatform platform;
    std::string c = platform.map_drive('C');
    std::string a = platform.root + "/floppy";
    make_host_dir(a);
    for (int files : SIZES) {
        fill(c + "/" + folder_name(files), files, "x");
        fill(a + "/" + folder_name(files), files, "x");
    }
    platform.map_drive_to('A', a);
    if (platform.drives() == nullptr) {
        std::fprintf(stderr, "%s\n", platform.problem().c_str());
        return 1;
    }
    for (int files : SIZES)
        if (!measure_folders(c, files, rounds)) return 1;
    if (!missing_fat_tools().empty()) {
        std::printf("floppy image skipped: %s\n", missing_fat_tools().c_str());
        return 0;
    }
    for (int files : SIZES)
        if (!measure_image(platform, a, files, rounds)) return 1;
    return 0;
}
