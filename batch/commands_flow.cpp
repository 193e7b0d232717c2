// GOTO, CALL, SHIFT, EXIT and SET.
#include <cstring>

#include "batch/commands.h"
#include "batch/environment.h"
#include "batch/interpreter.h"
#include "batch/line_reader.h"
#include "batch/messages.h"
#include "batch/output.h"
#include "batch/text.h"
#include "platform/clib/con_io.h"

void command_goto(BatchSession*, BatchFrame* frame, const char* rest) {
    const char* label = skip_blanks(rest);
    while (is_word_separator(*label)) label = skip_blanks(label + 1);
    long offset = 0;
    if (*label == '\0' || !find_label(frame->path, label, &offset)) {
        out_puts(batch_msg::LABEL_NOT_FOUND);
        frame->done = true;  // the batch program ends here
        return;
    }
    frame->offset = offset;
}

void command_call(BatchSession* session, BatchFrame* frame, const char* rest) {
    const char* p = skip_blanks(rest);
    while (is_word_separator(*p)) ++p;
    char word[BATCH_ARG_SIZE];
    int length = 0;
    while (p[length] != '\0' && !is_word_separator(p[length]) && p[length] != '/' &&
           length < BATCH_ARG_SIZE - 1) {
        word[length] = p[length];
        ++length;
    }
    word[length] = '\0';
    if (length == 0) return;
    run_program(session, frame, word, p + length, true);
}

void command_shift(BatchSession*, BatchFrame* frame, const char*) {
    if (frame->shift < frame->arg_count) ++frame->shift;
}

void command_exit(BatchSession* session, BatchFrame*, const char*) { session->stopped = true; }

void command_set(BatchSession* session, BatchFrame*, const char* rest) {
    const char* p = skip_blanks(rest);
    if (*p == '\0') {
        batch_env_list(session);
        return;
    }
    const char* equals = std::strchr(p, '=');
    if (equals == nullptr || equals == p) {
        out_puts(batch_msg::SYNTAX_ERROR);
        return;
    }
    char name[BATCH_NAME_SIZE];
    int length = static_cast<int>(equals - p);
    if (length >= BATCH_NAME_SIZE || std::strlen(equals + 1) >= BATCH_VALUE_SIZE) {
        out_puts(batch_msg::OUT_OF_ENVIRONMENT);
        return;
    }
    std::memcpy(name, p, static_cast<size_t>(length));
    name[length] = '\0';
    if (batch_env_set(session, name, equals + 1) < 0) out_puts(batch_msg::OUT_OF_ENVIRONMENT);
}
