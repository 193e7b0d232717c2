#include "batch/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "batch/file_copy.h"
#include "batch/paths.h"
#include "batch/text.h"
#include "common/text.h"
#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"

namespace {

enum Target { TO_SCREEN, TO_FILE, TO_NOWHERE };

Target target = TO_SCREEN;
int target_handle = -1;

void out_write(const char* bytes, size_t count) {
    if (target == TO_NOWHERE) return;
    if (target == TO_SCREEN) {
        for (size_t i = 0; i < count; ++i) con_putc(static_cast<unsigned char>(bytes[i]));
        return;
    }
    for (size_t i = 0; i < count; ++i) {  // a file gets DOS line ends
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) dos_write(target_handle, "\r", 1);
        dos_write(target_handle, bytes + i, 1);
    }
}

bool is_nul(const char* name) {
    char directory[BATCH_PATH_SIZE], leaf[BATCH_ARG_SIZE];
    split_path(name, directory, sizeof directory, leaf, sizeof leaf);
    char* dot = std::strpbrk(leaf, ".:");
    if (dot != nullptr) *dot = '\0';
    return text_equal_nocase(leaf, "NUL");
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
    if (name[0] == '\0' || is_nul(name)) {
        target = TO_NOWHERE;
        return true;
    }
    int handle = append ? dos_open(name, dos::OPEN_READ_WRITE) : -1;
    if (handle >= 0) dos_seek(handle, 0, dos::SEEK_FROM_END);
    if (handle < 0) handle = dos_create(name);
    if (handle < 0) {
        con_puts(copy_error_message(handle));
        return false;
    }
    target = TO_FILE;
    target_handle = handle;
    return true;
}

}  // namespace

void out_puts(const char* text) { out_write(text, std::strlen(text)); }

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

bool redirect_begin(char* line, char* piped, int piped_size) {
    piped[0] = '\0';
    char* bar = std::strchr(line, '|');
    if (bar != nullptr) {
        text::copy_bounded(piped, bar + 1, piped_size);
        *bar = '\0';
    }
    char output[BATCH_PATH_SIZE] = {};
    bool redirected = bar != nullptr, append = false;
    for (char* p = line; (p = std::strpbrk(p, "<>")) != nullptr;) {
        char name[BATCH_PATH_SIZE];
        bool out = *p == '>';
        int sign_length = out && p[1] == '>' ? 2 : 1;
        if (out) append = sign_length == 2;
        take_name(p, sign_length, name, sizeof name);
        if (out) {
            text::copy_bounded(output, name, sizeof output);
            redirected = true;
        }
    }
    if (!redirected) return true;
    return open_target(bar != nullptr && output[0] == '\0' ? "NUL" : output, append);
}

void redirect_end() {
    if (target == TO_FILE) dos_close(target_handle);
    target = TO_SCREEN;
    target_handle = -1;
}
