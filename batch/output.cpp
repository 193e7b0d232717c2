#include "batch/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "batch/file_copy.h"
#include "batch/keys.h"
#include "batch/messages.h"
#include "batch/paths.h"
#include "batch/text.h"
#include "common/text.h"
#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"

namespace {

enum Target { TO_SCREEN, TO_FILE, TO_NOWHERE };

Target target = TO_SCREEN;
int target_handle = -1;

// Where keys come from: the keyboard, a file (its handle), or NUL.
constexpr int NO_INPUT = -1;
constexpr int INPUT_EMPTY = -2;
int input_handle = NO_INPUT;

void close_input(const Redirection& saved) {
    if (input_handle >= 0 && input_handle != saved.input) dos_close(input_handle);
    input_handle = saved.input;
}

// Text to where the output goes; a file gets DOS line ends unless raw.
void out_write(const char* bytes, size_t count, bool raw = false) {
    if (target == TO_NOWHERE) return;
    if (target == TO_SCREEN) {
        for (size_t i = 0; i < count; ++i) con_putc(static_cast<unsigned char>(bytes[i]));
        return;
    }
    if (raw) {
        dos_write(target_handle, bytes, count);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) dos_write(target_handle, "\r", 1);
        dos_write(target_handle, bytes + i, 1);
    }
}

// Cuts the name after a '>' or '<' out of the line; p is at the sign.
void take_name(char* p, int sign_length, char* name, int size) {
    char* start = const_cast<char*>(skip_blanks(p + sign_length));
    char* end = start;
    while (*end != '\0' && !is_word_separator(*end) && std::strchr("<>|", *end) == nullptr) ++end;
    int length =
        static_cast<int>(end - start) < size - 1 ? static_cast<int>(end - start) : size - 1;
    std::memcpy(name, start, static_cast<size_t>(length));
    name[length] = '\0';
    std::memmove(p, end, std::strlen(end) + 1);
}

bool open_target(const char* name, bool append) {
    if (name[0] == '\0' || names_nul(name)) {
        target = TO_NOWHERE;
        return true;
    }
    int handle = append ? dos_open(name, dos::OPEN_READ_WRITE) : -1;
    if (handle >= 0) dos_seek(handle, 0, dos::SEEK_FROM_END);
    if (handle < 0) handle = dos_create(name);
    if (handle < 0) {
        note_write_protect(handle, name);
        con_puts(copy_error_message(handle));
        return false;
    }
    target = TO_FILE;
    target_handle = handle;
    return true;
}

}  // namespace

void out_puts(const char* text) { out_write(text, std::strlen(text)); }

void out_bytes(const char* bytes, size_t count) { out_write(bytes, count, true); }

void out_putc(int c) {
    char byte = static_cast<char>(c);
    out_write(&byte, 1);
}

int out_printf(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length > 0)
        out_write(buffer, length < static_cast<int>(sizeof buffer) ? static_cast<size_t>(length)
                                                                   : sizeof buffer - 1);
    return length;
}

void redirect_save(Redirection* saved) {
    saved->target = target;
    saved->handle = target_handle;
    saved->input = input_handle;
}

bool redirect_begin(char* line, const char* pipe_output, const char* pipe_input,
                    Redirection* saved) {
    redirect_save(saved);
    char output[BATCH_PATH_SIZE] = {}, input[BATCH_PATH_SIZE] = {};
    bool redirected = pipe_output != nullptr, append = false, from_file = pipe_input != nullptr;
    if (pipe_output != nullptr) text::copy_bounded(output, pipe_output, sizeof output);
    if (pipe_input != nullptr) text::copy_bounded(input, pipe_input, sizeof input);
    for (char* p = line; (p = std::strpbrk(p, "<>")) != nullptr;) {
        char name[BATCH_PATH_SIZE];
        bool out = *p == '>';
        int sign_length = out && p[1] == '>' ? 2 : 1;
        take_name(p, sign_length, name, sizeof name);
        if (out) {
            append = sign_length == 2;
            text::copy_bounded(output, name, sizeof output);
            redirected = true;
        } else {
            text::copy_bounded(input, name, sizeof input);
            from_file = true;
        }
    }
    if (from_file) {
        int handle = names_nul(input) ? -1 : dos_open(input, dos::OPEN_READ);
        if (handle < 0 && !names_nul(input)) {
            con_puts(batch_msg::FILE_NOT_FOUND);
            return false;
        }
        input_handle = handle >= 0 ? handle : INPUT_EMPTY;
    }
    if (redirected && !open_target(output, append)) {
        close_input(*saved);
        return false;
    }
    return true;
}

void redirect_end(const Redirection& saved) {
    if (target == TO_FILE && target_handle != saved.handle) dos_close(target_handle);
    close_input(saved);
    target = static_cast<Target>(saved.target);
    target_handle = saved.handle;
}

bool input_redirected() { return input_handle != NO_INPUT; }

int in_getch() {
    if (input_handle == NO_INPUT) return con_getch();
    unsigned char byte = 0;
    if (input_handle == INPUT_EMPTY || dos_read(input_handle, &byte, 1) != 1) return KEY_ESCAPE;
    return byte;
}

bool in_wait_key(int timeout_ms) { return input_handle != NO_INPUT || con_wait_key(timeout_ms); }
