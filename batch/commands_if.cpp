// IF [NOT] EXIST file, IF [NOT] ERRORLEVEL n, IF [NOT] a==b.
#include <cstdlib>
#include <cstring>

#include "batch/commands.h"
#include "batch/interpreter.h"
#include "batch/messages.h"
#include "batch/output.h"
#include "batch/paths.h"
#include "batch/text.h"
#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"

namespace {

// The next word of p (up to a separator) into word; what follows it.
const char* next_word(const char* p, char* word, int size) {
    p = skip_blanks(p);
    while (is_word_separator(*p)) p = skip_blanks(p + 1);
    int length = 0;
    while (*p != '\0' && !is_word_separator(*p)) {
        if (length < size - 1) word[length++] = *p;
        ++p;
    }
    word[length] = '\0';
    return p;
}

// Files matching the name, or a device: a device is in every directory
// that exists, so "DIR\NUL" tells whether DIR is one.
bool exists(const char* name) {
    dos::FindBlock block;
    int found =
        command_find_first(name, dos::ATTR_READ_ONLY | dos::ATTR_HIDDEN | dos::ATTR_SYSTEM, &block);
    dos_find_close(&block);
    return found >= 0;
}

// "a==b" (spaces around "==" allowed): whether the texts are the same;
// the command after it in *after; false for a broken comparison.
bool compare(const char* p, bool* same, const char** after) {
    p = skip_blanks(p);
    const char* equals = std::strstr(p, "==");
    if (equals == nullptr || equals == p) return false;
    int left = static_cast<int>(equals - p);
    while (left > 0 && (p[left - 1] == ' ' || p[left - 1] == '\t')) --left;
    const char* right = skip_blanks(equals + 2);
    int right_length = 0;
    while (right[right_length] != '\0' && !is_word_separator(right[right_length])) ++right_length;
    if (right_length == 0) return false;
    *same = left == right_length && std::strncmp(p, right, static_cast<size_t>(left)) == 0;
    *after = right + right_length;
    return true;
}

}  // namespace

void command_if(BatchSession* session, BatchFrame* frame, const char* rest) {
    char word[BATCH_ARG_SIZE];
    const char* p = next_word(rest, word, sizeof word);
    bool negate = text_equal_nocase(word, "NOT");
    if (negate) p = next_word(p, word, sizeof word);
    bool holds = false;
    const char* command = nullptr;
    if (text_equal_nocase(word, "EXIST") || text_equal_nocase(word, "ERRORLEVEL")) {
        bool exist = text_equal_nocase(word, "EXIST");
        char operand[BATCH_ARG_SIZE];
        command = next_word(p, operand, sizeof operand);
        if (operand[0] == '\0' ||
            (!exist && std::strspn(operand, "0123456789") != std::strlen(operand))) {
            out_puts(batch_msg::SYNTAX_ERROR);
            return;
        }
        holds = exist ? exists(operand) : session->errorlevel >= std::atoi(operand);
    } else {
        const char* start = negate ? skip_blanks(rest) + 3 : rest;
        if (!compare(start, &holds, &command)) {
            out_puts(batch_msg::SYNTAX_ERROR);
            return;
        }
    }
    if (skip_blanks(command)[0] == '\0') {
        out_puts(batch_msg::SYNTAX_ERROR);
        return;
    }
    if (holds != negate) run_command(session, frame, command);
}
