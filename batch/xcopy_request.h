// The parameters of XCOPY: a source, a target and the switches /S /E (and
// /V /Y /-Y, which change nothing), and the ERRORLEVELs it sets.
#pragma once

#include "batch/session.h"

enum XcopyLevel {
    XCOPY_OK = 0,
    XCOPY_NONE = 1,
    XCOPY_BROKEN = 2,
    XCOPY_USAGE = 4,
    XCOPY_WRITE = 5
};

struct Xcopy {
    char pattern[BATCH_ARG_SIZE];
    bool subdirectories;  // /S
    bool empty_too;       // /E
    bool to_file;         // the target names one file
    bool make_target;     // the target directory is to be made
    char target_file[BATCH_PATH_SIZE];
    int copied;
    int level;
};

// Reads XCOPY's parameters: the switches into run, the source and the target
// (BATCH_PATH_SIZE bytes each; the target stays as it was when none is
// given). XCOPY_OK, or XCOPY_USAGE having said why.
int parse_xcopy(const char* rest, Xcopy* run, char* source, char* target);
