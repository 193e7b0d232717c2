// ECHO, REM, PAUSE, CLS and TYPE.
#include <cstring>

#include "batch/commands.h"
#include "batch/keys.h"
#include "batch/messages.h"
#include "batch/output.h"
#include "batch/paths.h"
#include "batch/text.h"
#include "common/text.h"
#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"

namespace {

constexpr char CTRL_Z = 0x1A;

// Writes the file up to its Ctrl+Z, its bytes as they are; false when it
// cannot be opened. NUL reads as empty. Only what the file held when TYPE
// began is shown: a file typed onto its own end ("TYPE A >> A") is
// doubled, not grown until the disk is full.
bool show_file(const char* path) {
    if (names_nul(path)) return true;
    int handle = dos_open(path, dos::OPEN_READ);
    if (handle < 0) return false;
    long left = dos_seek(handle, 0, dos::SEEK_FROM_END);
    if (left < 0 || dos_seek(handle, 0, dos::SEEK_FROM_START) != 0) left = 0;
    char chunk[512];
    long got;
    while (left > 0 &&
           (got = dos_read(handle, chunk,
                           left < static_cast<long>(sizeof chunk) ? static_cast<unsigned long>(left)
                                                                  : sizeof chunk)) > 0) {
        left -= got;
        const void* z = std::memchr(chunk, CTRL_Z, static_cast<size_t>(got));
        long shown = z ? static_cast<const char*>(z) - chunk : got;
        out_bytes(chunk, static_cast<size_t>(shown));
        if (z != nullptr) break;
    }
    dos_close(handle);
    return true;
}

}  // namespace

void command_echo(BatchSession* session, BatchFrame*, const char* rest) {
    if (rest[0] == '.' || rest[0] == ':' || rest[0] == '/') {
        out_printf("%s\n", rest + 1);  // "ECHO." shows an empty line
        return;
    }
    const char* text = rest[0] != '\0' ? rest + 1 : rest;
    char word[8];
    text::copy_bounded(word, skip_blanks(text), sizeof word);
    text::trim_right(word);
    if (skip_blanks(text)[0] == '\0') {
        out_printf(batch_msg::ECHO_IS, session->echo_on ? "on" : "off");
    } else if (text_equal_nocase(word, "ON") && std::strlen(skip_blanks(text)) < sizeof word) {
        session->echo_on = true;
    } else if (text_equal_nocase(word, "OFF") && std::strlen(skip_blanks(text)) < sizeof word) {
        session->echo_on = false;
    } else {
        out_printf("%s\n", text);
    }
}

void command_rem(BatchSession*, BatchFrame*, const char*) {}

void command_pause(BatchSession* session, BatchFrame*, const char*) {
    out_puts(batch_msg::PAUSE);
    int key = in_getch();
    out_puts("\n");
    if (key == KEY_CTRL_C) ask_terminate(session);
}

void command_cls(BatchSession*, BatchFrame*, const char*) { con_clear_screen(); }

void command_type(BatchSession*, BatchFrame*, const char* rest) {
    Words words;
    split_words(rest, true, &words);
    if (words.count == 0) {
        out_puts(batch_msg::PARAMETER_MISSING);
        return;
    }
    if (has_wildcards(words.word[0]) || !show_file(words.word[0]))
        out_printf(batch_msg::FILE_NOT_FOUND_NAME, words.word[0]);
}
