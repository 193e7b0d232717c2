// The command processor on the host: "quorvel-command /C FILE [ARGS]" runs
// the batch program FILE of the current directory over the drives of the
// environment; the exit status is its last ERRORLEVEL.
#include <cstdio>
#include <cstring>

#include "batch/batch_run.h"
#include "platform/linux/real_platform.h"

namespace {

constexpr int USAGE_STATUS = 64;
constexpr int PARAMS_SIZE = 256;

const char USAGE[] = "usage: quorvel-command /C FILE [ARGUMENTS...]\n";

bool is_run_switch(const char* text) {
    return std::strcmp(text, "/C") == 0 || std::strcmp(text, "/c") == 0;
}

// The batch program's parameters, one text as a command line gives them.
bool join_arguments(int argc, char** argv, int first, char* out, size_t size) {
    size_t used = 0;
    out[0] = '\0';
    for (int i = first; i < argc; ++i) {
        size_t length = std::strlen(argv[i]);
        if (used + length + 2 > size) return false;
        if (used > 0) out[used++] = ' ';
        std::memcpy(out + used, argv[i], length + 1);
        used += length;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf(
            "%s"
            "Runs the DOS batch program FILE (.BAT may be left off) of the current\n"
            "directory with the drives DOS_DRIVE_A ... DOS_DRIVE_Z; the exit status is\n"
            "its last ERRORLEVEL (1 when FILE is no batch program).\n",
            USAGE);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quorvel-command %s\n", PROJECT_VERSION);
        return 0;
    }
    char params[PARAMS_SIZE];
    if (argc < 3 || !is_run_switch(argv[1]) ||
        !join_arguments(argc, argv, 3, params, sizeof params)) {
        std::fputs(USAGE, stderr);
        return USAGE_STATUS;
    }
    start_real_platform(true);
    int level = batch_run("", argv[2], params);
    return level < 0 ? 1 : level;
}
