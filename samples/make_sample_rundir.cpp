// make_sample_rundir <dir> [detail|design|both]: builds a sample product run
// directory to try DRAVELIN on.
#include <cstdio>
#include <cstring>

#include "tests/support/sample_rundir.h"

namespace {

const char USAGE[] = "usage: make_sample_rundir <dir> [detail|design|both]\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    // A folder named like an option is a mistaken call.
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        std::fputs(USAGE, stderr);
        return 2;
    }
    sample::Edition edition = sample::Edition::Both;
    if (argc == 3) {
        if (std::strcmp(argv[2], "detail") == 0)
            edition = sample::Edition::Detail;
        else if (std::strcmp(argv[2], "design") == 0)
            edition = sample::Edition::Design;
        else if (std::strcmp(argv[2], "both") != 0) {
            std::fprintf(stderr, "make_sample_rundir: unknown edition %s\n", argv[2]);
            return 2;
        }
    }
    if (!sample::build_sample_rundir(argv[1], edition)) {
        std::fprintf(stderr, "make_sample_rundir: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
