// The parameters of COPY: sources joined with '+', the target and the
// switches /A /B /V /Y /-Y.
#pragma once

#include "batch/session.h"

constexpr int COPY_MAX_SOURCES = 8;

struct CopyRequest {
    char sources[COPY_MAX_SOURCES][BATCH_PATH_SIZE];
    // Each source's mode: 'A' (text), 'B' (binary), or 0 when no switch said.
    // /A and /B hold for the name they follow and every name after it until
    // the next switch; one before the first source holds for them all.
    int source_modes[COPY_MAX_SOURCES];
    int source_count;
    char target[BATCH_PATH_SIZE];  // "" when none was given
    int target_mode;
    bool verify;
};

// Reads COPY's parameters; false (having said why) when they are wrong.
bool parse_copy_request(const char* rest, CopyRequest* request);
