#include "batch/interpreter.h"

#include <cstdio>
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

// Keeps one parameter (cut to BATCH_ARG_SIZE - 1 characters); nothing when
// the frame is full, which a line of BATCH_LINE_SIZE never makes it.
void add_arg(BatchFrame* frame, int* used, const char* word, int length) {
    if (length > BATCH_ARG_SIZE - 1) length = BATCH_ARG_SIZE - 1;
    if (frame->arg_count >= BATCH_MAX_ARGS || *used + length + 1 > BATCH_ARGS_TEXT) return;
    frame->arg_at[frame->arg_count++] = static_cast<short>(*used);
    std::memcpy(frame->arg_text + *used, word, static_cast<size_t>(length));
    frame->arg_text[*used + length] = '\0';
    *used += length + 1;
}

// A name for a pipe's file in the root of the current drive that no file
// has; false when every one is taken.
bool pipe_file_name(char* path, int size) {
    for (int n = 1; n <= 99; ++n) {
        std::snprintf(path, static_cast<size_t>(size), "%c:\\PIPE%d.$$$", 'A' + dos_get_drive(), n);
        dos::FindBlock block;
        int found = command_find_first(path, dos::ATTR_ALL, &block);
        dos_find_close(&block);
        if (found == dos::ERR_FILE_NOT_FOUND || found == dos::ERR_NO_MORE_FILES) return true;
    }
    return false;
}

// A line's first command, its input from input (a pipe's file) when given;
// the command after a '|' gets the first one's output through a file of
// its own, removed afterwards.
void run_piped(BatchSession* session, BatchFrame* frame, const char* text, const char* input) {
    char command[BATCH_LINE_SIZE], piped[BATCH_LINE_SIZE] = {};
    text::copy_bounded(command, text, sizeof command);
    char* bar = std::strchr(command, '|');
    char pipe_path[BATCH_PATH_SIZE] = {};
    if (bar != nullptr) {
        text::copy_bounded(piped, bar + 1, sizeof piped);
        *bar = '\0';
        if (!pipe_file_name(pipe_path, sizeof pipe_path)) {
            out_puts(batch_msg::PIPE_ERROR);
            return;
        }
    }
    Redirection saved;
    bool ran = redirect_begin(command, bar != nullptr ? pipe_path : nullptr, input, &saved);
    if (ran) {
        run_command(session, frame, command);
        redirect_end(saved);
    }
    if (bar == nullptr) return;
    // A first command whose output went elsewhere ("a > X | b") leaves the
    // second one an empty input.
    int made = ran ? dos_open(pipe_path, dos::OPEN_READ) : -1;
    if (ran && made < 0) made = dos_create(pipe_path);
    if (made >= 0) dos_close(made);
    if (ran && !session->stopped && !frame->done) run_piped(session, frame, piped, pipe_path);
    dos_remove(pipe_path);
}

}  // namespace

void run_line(BatchSession* session, BatchFrame* frame, const char* text) {
    run_piped(session, frame, text, nullptr);
}

void echo_prompt(const char* text) {
    char directory[BATCH_PATH_SIZE];
    if (dos_getcwd(directory, sizeof directory) < 0) directory[0] = '\0';
    con_printf("\n%s>%s\n", directory, text);  // never redirected
}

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
    frame->arg_count = 0;
    int used = 0;
    add_arg(frame, &used, name, static_cast<int>(std::strlen(name)));
    for (const char* p = params; *p != '\0';) {
        while (is_word_separator(*p)) ++p;
        int length = 0;
        while (p[length] != '\0' && !is_word_separator(p[length])) ++length;
        if (length > 0) add_arg(frame, &used, p, length);
        p += length;
    }
    return true;
}
