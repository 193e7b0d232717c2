// The records of a run of batch programs: the session (echo, ERRORLEVEL,
// the copy of the environment) and one frame per batch program being run.
#pragma once

#include "platform/api/dos_api.h"

constexpr int BATCH_LINE_SIZE = 256;  // a line as read; longer lines are cut
constexpr int BATCH_PATH_SIZE = dos::PATH_TEXT_SIZE;
constexpr int BATCH_ARG_SIZE = 128;
// Every parameter a line can give (each is a character and a separator at
// least), and %0.
constexpr int BATCH_MAX_ARGS = BATCH_LINE_SIZE / 2 + 1;
constexpr int BATCH_ARGS_TEXT = BATCH_ARG_SIZE + BATCH_LINE_SIZE;
constexpr int BATCH_ENV_VARS = 48;
constexpr int BATCH_NAME_SIZE = 32;
constexpr int BATCH_VALUE_SIZE = 160;
constexpr int BATCH_MAX_DEPTH = 12;  // CALL nesting

// The batch programs' own environment: what SET changed, over the host's.
struct BatchVar {
    char name[BATCH_NAME_SIZE];    // upper case
    char value[BATCH_VALUE_SIZE];  // empty: removed (hides the host's value)
};
struct BatchEnv {
    BatchVar vars[BATCH_ENV_VARS];
    int count;
};

// One batch program being run.
struct BatchFrame {
    char path[BATCH_PATH_SIZE];  // full DOS path, opened again for each line
    long offset;                 // where the next line starts
    // %0 and the parameters, each ended by a zero byte, all of them kept
    // (SHIFT brings in those past %9).
    char arg_text[BATCH_ARGS_TEXT];
    short arg_at[BATCH_MAX_ARGS];  // where each starts in arg_text
    int arg_count;
    int shift;  // %0 is the parameter at shift
    bool done;  // end of file, GOTO without its label, or chained to another
};

struct BatchSession {
    BatchEnv env;
    bool echo_on;
    bool break_on;  // BREAK: kept and shown, no effect here
    int errorlevel;
    bool stopped;  // EXIT, or the user ended the batch job
    int depth;     // frames running
};

void batch_session_init(BatchSession* session);
