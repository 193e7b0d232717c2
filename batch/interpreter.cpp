#include "batch/interpreter.h"

#include <cstring>

#include "batch/commands.h"
#include "batch/expand.h"
#include "batch/keys.h"
#include "batch/line_reader.h"
#include "batch/messages.h"
#include "batch/output.h"
#include "batch/paths.h"
#include "batch/text.h"
#include "common/text.h"
#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"

namespace {

// A command's name ends at a separator, a switch, a quote or '+'.
bool ends_name(char c) {
    return c == '\0' || is_word_separator(c) || c == '/' || c == '"' || c == '+' || c == '<' ||
           c == '>' || c == '|';
}

// "ECHO.", "CD..", "CD\X": an internal command's name followed by '.' or '\'.
BatchCommand prefix_command(const char* word, int* name_length) {
    for (int length = 1; word[length] != '\0'; ++length) {
        if (word[length] != '.' && word[length] != '\\') continue;
        char name[BATCH_ARG_SIZE];
        std::memcpy(name, word, static_cast<size_t>(length));
        name[length] = '\0';
        BatchCommand found = find_command(name);
        if (found != nullptr) *name_length = length;
        return found;
    }
    return nullptr;
}

void change_drive(const char* word) {
    int drive = text::ascii_upper(word[0]) - 'A';
    if (drive >= 0 && drive < 26) dos_set_drive(drive);
    if (drive < 0 || drive >= 26 || dos_get_drive() != drive) out_puts(batch_msg::INVALID_DRIVE);
}

void echo_prompt(const char* text) {
    char directory[BATCH_PATH_SIZE];
    if (dos_getcwd(directory, sizeof directory) < 0) directory[0] = '\0';
    con_printf("\n%s>%s\n", directory, text);  // never redirected
}

// One line's command with its redirections; a pipe's second part after it.
void run_line(BatchSession* session, BatchFrame* frame, const char* text) {
    char command[BATCH_LINE_SIZE], piped[BATCH_LINE_SIZE];
    text::copy_bounded(command, text, sizeof command);
    if (redirect_begin(command, piped, sizeof piped)) {
        run_command(session, frame, command);
        redirect_end();
    }
    if (piped[0] != '\0' && !session->stopped && !frame->done) run_line(session, frame, piped);
}

}  // namespace

void run_command(BatchSession* session, BatchFrame* frame, const char* text) {
    const char* p = skip_blanks(text);
    char word[BATCH_ARG_SIZE];
    int length = 0;
    while (!ends_name(p[length]) && length < BATCH_ARG_SIZE - 1) {
        word[length] = p[length];
        ++length;
    }
    word[length] = '\0';
    if (length == 0) return;
    if (length == 2 && word[1] == ':') {
        change_drive(word);
        return;
    }
    BatchCommand command = find_command(word);
    if (command == nullptr) {
        int name_length = 0;
        command = prefix_command(word, &name_length);
        if (command != nullptr) length = name_length;
    }
    if (command != nullptr)
        command(session, frame, p + length);
    else
        run_program(session, frame, word, p + length, false);
}

void run_frame(BatchSession* session, BatchFrame* frame) {
    char raw[BATCH_LINE_SIZE];
    char line[BATCH_LINE_SIZE];
    while (!frame->done && !session->stopped) {
        check_break(session);
        if (session->stopped) break;
        long next = 0;
        int got = read_batch_line(frame->path, frame->offset, raw, sizeof raw, &next);
        if (got < 0) out_puts(batch_msg::BATCH_FILE_MISSING);
        if (got <= 0) break;
        frame->offset = next;
        const char* p = skip_blanks(raw);
        if (*p == ':') continue;  // a label
        expand_line(session, frame, p, line, sizeof line);
        p = skip_blanks(line);
        bool quiet = false;
        while (*p == '@') {
            quiet = true;
            p = skip_blanks(p + 1);
        }
        if (*p == '\0') continue;
        if (session->echo_on && !quiet) echo_prompt(p);
        run_line(session, frame, p);
    }
}

bool setup_frame(BatchFrame* frame, const char* path, const char* name, const char* params) {
    if (std::strlen(path) >= sizeof frame->path) return false;
    std::strcpy(frame->path, path);
    frame->offset = 0;
    frame->shift = 0;
    frame->done = false;
    text::copy_bounded(frame->args[0], name, BATCH_ARG_SIZE);
    Words words;
    split_words(params, false, &words);
    frame->arg_count = 1;
    for (int i = 0; i < words.count && frame->arg_count < BATCH_MAX_ARGS; ++i)
        text::copy_bounded(frame->args[frame->arg_count++], words.word[i], BATCH_ARG_SIZE);
    return true;
}
