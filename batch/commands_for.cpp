// FOR %%V IN (set) DO command: the command once for each word of the set,
// a word with wildcards standing for the names of the files it matches.
#include <cstring>

#include "batch/commands.h"
#include "batch/interpreter.h"
#include "batch/messages.h"
#include "batch/output.h"
#include "batch/paths.h"
#include "batch/text.h"
#include "common/text.h"
#include "platform/clib/dos_calls.h"

namespace {

constexpr unsigned FILES = dos::ATTR_READ_ONLY;

struct ForLoop {
    char variable;  // the character after '%'
    char set[BATCH_LINE_SIZE];
    const char* command;  // after DO
};

// The word at p (up to a separator or one of stops) into word; what follows.
const char* take_word(const char* p, char* word, int size, const char* stops) {
    while (is_word_separator(*p)) ++p;
    int length = 0;
    while (*p != '\0' && !is_word_separator(*p) && std::strchr(stops, *p) == nullptr) {
        if (length < size - 1) word[length++] = *p;
        ++p;
    }
    word[length] = '\0';
    return p;
}

// "%V IN (set) DO command"; false for anything else.
bool parse_for(const char* rest, ForLoop* loop) {
    const char* p = rest;
    while (is_word_separator(*p)) ++p;
    if (p[0] != '%' || p[1] == '\0' || p[1] == '%' || is_word_separator(p[1]) ||
        !(p[2] == '\0' || is_word_separator(p[2])))
        return false;
    loop->variable = p[1];
    char word[BATCH_ARG_SIZE];
    p = take_word(p + 2, word, sizeof word, "(");
    if (!text_equal_nocase(word, "IN")) return false;
    while (is_word_separator(*p)) ++p;
    const char* close = *p == '(' ? std::strchr(p, ')') : nullptr;
    if (close == nullptr || close - p - 1 >= BATCH_LINE_SIZE) return false;
    std::memcpy(loop->set, p + 1, static_cast<size_t>(close - p - 1));
    loop->set[close - p - 1] = '\0';
    p = take_word(close + 1, word, sizeof word, "");
    if (!text_equal_nocase(word, "DO")) return false;
    loop->command = skip_blanks(p);
    return loop->command[0] != '\0';
}

// The command with every %V replaced by value.
void fill_in(const ForLoop& loop, const char* value, char* out, int size) {
    int used = 0;
    for (const char* p = loop.command; *p != '\0' && used < size - 1;) {
        if (p[0] == '%' && p[1] == loop.variable) {
            for (const char* v = value; *v != '\0' && used < size - 1; ++v) out[used++] = *v;
            p += 2;
        } else {
            out[used++] = *p++;
        }
    }
    out[used] = '\0';
}

bool goes_on(const BatchSession* session, const BatchFrame* frame) {
    return !session->stopped && !frame->done;
}

void run_once(BatchSession* session, BatchFrame* frame, const ForLoop& loop, const char* value) {
    char command[BATCH_LINE_SIZE];
    fill_in(loop, value, command, sizeof command);
    const char* p = skip_blanks(command);
    if (session->echo_on && *p != '@') echo_prompt(p);
    while (*p == '@') p = skip_blanks(p + 1);
    run_command(session, frame, p);
}

}  // namespace

void command_for(BatchSession* session, BatchFrame* frame, const char* rest) {
    ForLoop loop;
    if (!parse_for(rest, &loop)) {
        out_puts(batch_msg::SYNTAX_ERROR);
        return;
    }
    char first[BATCH_ARG_SIZE];
    const char* command_start = skip_blanks(loop.command);
    while (*command_start == '@') command_start = skip_blanks(command_start + 1);
    take_word(command_start, first, sizeof first, "/");
    if (text_equal_nocase(first, "FOR")) {
        out_puts(batch_msg::FOR_NESTED);
        return;
    }
    char set[BATCH_LINE_SIZE];
    text::copy_bounded(set, loop.set, sizeof set);
    const char* p = set;
    while (goes_on(session, frame)) {
        char item[BATCH_PATH_SIZE];
        p = take_word(p, item, sizeof item, "");
        if (item[0] == '\0') break;
        if (!has_wildcards(item)) {
            run_once(session, frame, loop, item);
            continue;
        }
        char directory[BATCH_PATH_SIZE], name[BATCH_ARG_SIZE];
        split_path(item, directory, sizeof directory, name, sizeof name);
        dos::FindBlock block;
        for (int found = command_find_first(item, FILES, &block);
             found >= 0 && goes_on(session, frame); found = dos_find_next(&block)) {
            char path[BATCH_PATH_SIZE];
            if (text::join_path(path, directory, block.name, sizeof path))
                run_once(session, frame, loop, path);
        }
        dos_find_close(&block);  // when the loop ended early
    }
}
