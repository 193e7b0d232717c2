// The parameters of COPY: sources joined with '+', the target and the
// switches /A /B /V /Y /-Y.
#pragma once

#include "batch/session.h"

constexpr int COPY_MAX_SOURCES = 8;

struct CopyRequest {
    char sources[COPY_MAX_SOURCES][BATCH_PATH_SIZE];
    int source_count;
    char target[BATCH_PATH_SIZE];  // "" when none was given
    int source_mode;               // 'A', 'B', or 0 when no switch said
    int target_mode;
    bool verify;
};

// Reads COPY's parameters; false (having said why) when they are wrong.
bool parse_copy_request(const char* rest, CopyRequest* request);
