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

// A DOS command line holds 127 characters: FILE and its arguments (one
// blank between each) after "/C ".
constexpr size_t COMMAND_LINE_LENGTH = 127 - 3;

const char USAGE[] = "quorvel-command: usage: quorvel-command /C FILE [ARGUMENTS...]\n";
const char TOO_LONG[] =
    "quorvel-command: command line longer than 127 characters: usage: quorvel-command /C FILE "
    "[ARGUMENTS...]\n";

const char HELP_TEXT[] =
    "Usage: quorvel-command /C FILE [ARGUMENTS...]\n"
    "       quorvel-command --help | --version\n"
    "Runs the DOS batch program FILE (.BAT may be left off) of the current\n"
    "directory over the DOS drives; the exit status is its last ERRORLEVEL\n"
    "(1 when FILE is no batch program or for a drive mapping problem; 64 for\n"
    "wrong usage). When FILE is an internal command (FOR, ECHO, COPY ...),\n"
    "runs that command with its arguments instead, as typed at DOS's prompt\n"
    "(FOR %V IN (set) DO command). FILE and its arguments make at most 127\n"
    "characters with the \"/C \" before them.\n"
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

// The length of FILE and its arguments as a command line gives them.
size_t command_line_length(int argc, char** argv) {
    size_t length = std::strlen(argv[2]);
    for (int i = 3; i < argc; ++i) length += 1 + std::strlen(argv[i]);
    return length;
}

// The batch program's parameters, one text as a command line gives them
// (out holds COMMAND_LINE_LENGTH + 1 bytes).
void join_arguments(int argc, char** argv, char* out) {
    size_t used = 0;
    out[0] = '\0';
    for (int i = 3; i < argc; ++i) {
        size_t length = std::strlen(argv[i]);
        if (used > 0) out[used++] = ' ';
        std::memcpy(out + used, argv[i], length + 1);
        used += length;
    }
}

}  // namespace

int main(int argc, char** argv) {
    int answered = answer_standard_option(argc, argv, "quorvel-command", HELP_TEXT);
    if (answered >= 0) return answered;
    if (argc < 3 || !is_run_switch(argv[1])) {
        std::fputs(USAGE, stderr);
        return USAGE_STATUS;
    }
    if (command_line_length(argc, argv) > COMMAND_LINE_LENGTH) {
        std::fputs(TOO_LONG, stderr);
        return USAGE_STATUS;
    }
    char params[COMMAND_LINE_LENGTH + 1];
    join_arguments(argc, argv, params);
    // The installer's own command processor: the installer's rules and its
    // out-of-memory status.
    start_real_platform({.name = "quorvel-command",
                         .installer = true,
                         .motion_request = nullptr,
                         .out_of_memory_status = 6});
    // A prompt that finds the keyboard input ended ends the program.
    con_set_input_end_exits();
    int level;
    if (batch_is_command(argv[2])) {
        // An internal command, as DOS's command processor runs one after /C.
        char line[COMMAND_LINE_LENGTH + 2];
        std::snprintf(line, sizeof line, "%s%s%s", argv[2], params[0] != '\0' ? " " : "", params);
        level = batch_run_line("", line);
    } else {
        level = batch_run("", argv[2], params);
    }
    return level < 0 ? 1 : level;
}
