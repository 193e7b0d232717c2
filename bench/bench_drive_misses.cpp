// What noticing a swapped disk costs: opens of files that are there and of
// names that are not, on the drive current at start (C:) and on another
// drive (A:), each a folder of 1,000 files, and the same on a floppy image
// in A:. Hits cost the same everywhere; a miss on C: trusts the directory's
// time, a miss on A: reads the directory again.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/clib/dos_calls.h"
#include "tests/support/fat_images.h"
#include "tests/support/test_platform.h"

namespace {

constexpr int FILES = 1000;

// Microseconds per open of the name (closed again when it opens).
double us_per_open(const char* path, int rounds) {
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < rounds; ++k) {
        int handle = dos_open(path, dos::OPEN_READ);
        if (handle >= 0) dos_close(handle);
    }
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() * 1e6 / rounds;
}

void fill(const std::string& dir) {
    for (int i = 0; i < FILES; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "/F%07d.DAT", i);
        write_file_behind(dir + name, "x");
    }
    set_host_mtime(dir, 1500000000, 0);  // long settled
}

struct Costs {
    double hit;
    double miss;
};

Costs measure(const char* drive, const std::string& what) {
    std::string hit = std::string(drive) + "\\F0000500.DAT";
    std::string miss = std::string(drive) + "\\NOTHERE.DAT";
    us_per_open(hit.c_str(), 10);  // the listing read once
    Costs costs{us_per_open(hit.c_str(), 2000), us_per_open(miss.c_str(), 200)};
    std::printf("%-34s hit %8.2f us   miss %8.2f us\n", what.c_str(), costs.hit, costs.miss);
    return costs;
}

}  // namespace

int main() {
    TestPlatform platform;
    std::string c = platform.map_drive('C');
    std::string a = platform.root + "/floppy";
    fill(c);
    fill(a);
    platform.map_drive_to('A', a);
    if (platform.drives() == nullptr) {
        std::fprintf(stderr, "%s\n", platform.problem().c_str());
        return 1;
    }
    Costs fixed = measure("C:", "C: (current at start), folder");
    Costs other = measure("A:", "A:, folder");
    std::printf("ratio hit A: / hit C: %.2f (about 1: hits cost nothing more)\n",
                other.hit / fixed.hit);
    std::printf("ratio miss C: / hit C: %.2f (at most about 1: the start drive trusts its times)\n",
                fixed.miss / fixed.hit);
    if (!missing_fat_tools().empty()) {
        std::printf("image case skipped: %s\n", missing_fat_tools().c_str());
        return 0;
    }
    std::string image = platform.root + "/floppy.img";
    make_fat_image(image, 1440, 12, 1);
    image_put(image, a + "/F0000500.DAT", "::F0000500.DAT");
    for (int i = 0; i < 100; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "::G%07d.DAT", i);
        image_put(image, a + "/F0000001.DAT", name);
    }
    platform.map_drive_to('A', image);
    measure("A:", "A:, floppy image of 101 files");
    return 0;
}
