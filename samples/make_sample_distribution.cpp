// Builds the bundled sample distribution: one disk set per edition and
// product kind, each as disk1/, disk2/, ... and mouse/ under the output
// folder, and prints the drive setting that installs it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/sample_distribution.h"

namespace {

const char USAGE[] =
    "usage: make_sample_distribution OUTPUT_DIR [NAME]\n"
    "NAME: design, all-frame, all-euro, all-both, qv-frame, qv-euro,\n"
    "      qv-both (default: every one, each in OUTPUT_DIR/NAME)\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    // An output folder named like an option is a mistaken call.
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::string output = argv[1];
    std::vector<sample::Distribution> wanted;
    if (argc == 3) {
        sample::Distribution one;
        if (!sample::parse_distribution(argv[2], &one)) {
            std::fprintf(stderr, "make_sample_distribution: unknown distribution %s\n", argv[2]);
            return 2;
        }
        wanted.push_back(one);
    } else {
        wanted = sample::every_distribution();
    }
    for (const sample::Distribution& distribution : wanted) {
        std::string root = output + "/" + sample::distribution_name(distribution);
        sample::DiskSet disks;
        std::string error;
        if (!sample::build_sample_distribution(root, distribution, &disks, &error)) {
            std::fprintf(stderr, "make_sample_distribution: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s: DOS_DRIVE_A=%s\n", sample::distribution_name(distribution).c_str(),
                    sample::changer_drive(disks, true).c_str());
    }
    return 0;
}
