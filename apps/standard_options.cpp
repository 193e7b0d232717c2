#include "apps/standard_options.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/linux/real_platform.h"

#ifndef QUORVEL_VERSION
#error "QUORVEL_VERSION is set by the build from the project's version"
#endif

int answer_standard_option(int argc, char** argv, const char* program, const char* help_text) {
    if (argc != 2) return -1;
    std::string text;
    if (std::strcmp(argv[1], "--version") == 0) {
        text = std::string(program) + " " + QUORVEL_VERSION + "\n";
    } else if (std::strcmp(argv[1], "--help") == 0) {
        text = help_text;
        text += "\nDrive mapping in force (DOS_DRIVE_<letter> as set):\n";
        text += drive_mapping_in_force();
    } else {
        return -1;
    }
    bool written = std::fputs(text.c_str(), stdout) >= 0;
    return std::fflush(stdout) == 0 && written ? 0 : 1;
}

void show_no_arguments_usage(const char* program, const char* argument) {
    std::fprintf(stderr, "%s: takes no arguments: %s: usage: %s [--help | --version]\n", program,
                 argument, program);
}
