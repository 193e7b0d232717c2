#include "apps/standard_options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/linux/real_platform.h"

#ifndef QUORVEL_VERSION
#error "QUORVEL_VERSION is set by the build from the project's version"
#endif
#if !defined(QUORVEL_COPYRIGHT) || !defined(QUORVEL_BUG_ADDRESS)
#error "QUORVEL_COPYRIGHT and QUORVEL_BUG_ADDRESS are set by the build"
#endif

namespace {

const char LICENCE_LINES[] =
    "License MIT: <https://opensource.org/license/mit/>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace

int answer_standard_option(int argc, char** argv, const char* program, const char* help_text) {
    if (argc != 2) return -1;
    std::string text;
    if (std::strcmp(argv[1], "--version") == 0) {
        text = std::string(program) + " " + QUORVEL_VERSION + "\n";
        text += "Copyright (c) " QUORVEL_COPYRIGHT "\n";
        text += LICENCE_LINES;
    } else if (std::strcmp(argv[1], "--help") == 0) {
        text = help_text;
        text += "\nDrive mapping in force (DOS_DRIVE_<letter> as set):\n";
        text += drive_mapping_in_force();
        text += "\nReport bugs to: " QUORVEL_BUG_ADDRESS "\n";
    } else {
        return -1;
    }
    errno = 0;
    bool written = std::fputs(text.c_str(), stdout) >= 0;
    written = std::fflush(stdout) == 0 && written;
    if (written) return 0;
    int error = errno;
    std::fprintf(stderr, "%s: %s: standard output: %s\n", program, argv[1],
                 error != 0 ? std::strerror(error) : "write error");
    return 1;
}

void show_no_arguments_usage(const char* program, const char* argument) {
    std::fprintf(stderr, "%s: takes no arguments: %s: usage: %s [--help | --version]\n", program,
                 argument, program);
}
