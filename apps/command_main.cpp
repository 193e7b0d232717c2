// The command processor on the host: "quorvel-command /C FILE [ARGS]" runs
// the batch program FILE of the current directory over the drives of the
// environment; the exit status is its last ERRORLEVEL.
#include <cstdio>
#include <cstring>

#include "apps/standard_options.h"
#include "batch/batch_run.h"
#include "platform/clib/con_io.h"
#include "platform/linux/real_platform.h"

namespace {

constexpr int PARAMS_SIZE = 256;

const char USAGE[] = "quorvel-command: usage: quorvel-command /C FILE [ARGUMENTS...]\n";

const char HELP_TEXT[] =
    "Usage: quorvel-command /C FILE [ARGUMENTS...]\n"
    "       quorvel-command --help | --version\n"
    "Runs the DOS batch program FILE (.BAT may be left off) of the current\n"
    "directory over the DOS drives; the exit status is its last ERRORLEVEL\n"
    "(1 when FILE is no batch program or for a drive mapping problem; 64 for\n"
    "wrong usage).\n"
    "\n"
    "Environment:\n"
    "  DOS_DRIVE_A .. DOS_DRIVE_Z  the host directory of each DOS drive; several\n"
    "                 directories joined by ':' are the disks of a drive with a\n"
    "                 changer; a disk may be a floppy image or device (read-only),\n"
    "                 an entry a pattern ('/srv/images/disk*.img', in natural\n"
    "                 order)\n";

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
    int answered = answer_standard_option(argc, argv, "quorvel-command", HELP_TEXT);
    if (answered >= 0) return answered;
    char params[PARAMS_SIZE];
    if (argc < 3 || !is_run_switch(argv[1]) ||
        !join_arguments(argc, argv, 3, params, sizeof params)) {
        std::fputs(USAGE, stderr);
        return USAGE_STATUS;
    }
    // The installer's own command processor: the installer's rules and its
    // out-of-memory status.
    start_real_platform({.name = "quorvel-command",
                         .installer = true,
                         .motion_request = nullptr,
                         .out_of_memory_status = 6});
    // A prompt that finds the keyboard input ended ends the program.
    con_set_input_end_exits();
    int level = batch_run("", argv[2], params);
    return level < 0 ? 1 : level;
}
