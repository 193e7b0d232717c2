#include "batch/line_reader.h"

#include <cstring>

#include "batch/session.h"
#include "batch/text.h"
#include "common/text.h"
#include "platform/clib/dos_calls.h"

namespace {

constexpr int LABEL_LENGTH = 8;
constexpr char CTRL_Z = 0x1A;

// Reads on until the end of the over-long line; the offset after it.
long skip_rest_of_line(int handle, long offset) {
    char chunk[BATCH_LINE_SIZE];
    for (;;) {
        long got = dos_read(handle, chunk, sizeof chunk);
        if (got <= 0) return offset;
        const void* end = std::memchr(chunk, '\n', static_cast<size_t>(got));
        if (end != nullptr) return offset + (static_cast<const char*>(end) - chunk) + 1;
        offset += got;
    }
}

// Up to count bytes from the handle, reading on after a read that gives
// fewer until one gives none (the end of the file); how many, or the
// negative result of a read that fails.
long read_up_to(int handle, char* buffer, long count) {
    long done = 0;
    while (done < count) {
        long got = dos_read(handle, buffer + done, static_cast<unsigned long>(count - done));
        if (got < 0) return got;
        if (got == 0) break;
        done += got;
    }
    return done;
}

// The label a line names, upper case and at most 8 characters; false for
// a line that is no label.
bool line_label(const char* line, char* label) {
    const char* p = skip_blanks(line);
    while (*p == '@') p = skip_blanks(p + 1);
    if (*p != ':') return false;
    p = skip_blanks(p + 1);
    int length = 0;
    while (*p != '\0' && !is_word_separator(*p) && length < LABEL_LENGTH)
        label[length++] = text::ascii_upper(*p++);
    label[length] = '\0';
    return true;
}

}  // namespace

int read_batch_line(const char* path, long offset, char* line, int size, long* next) {
    int handle = dos_open(path, dos::OPEN_READ);
    if (handle < 0) return handle;
    long got = -1;
    if (dos_seek(handle, offset, dos::SEEK_FROM_START) == offset)
        got = read_up_to(handle, line, size - 1);
    if (got <= 0) {
        dos_close(handle);
        return got < 0 ? static_cast<int>(got) : 0;
    }
    char* end = static_cast<char*>(std::memchr(line, '\n', static_cast<size_t>(got)));
    char* z = static_cast<char*>(std::memchr(line, CTRL_Z, static_cast<size_t>(got)));
    if (z != nullptr && (end == nullptr || z < end)) {
        dos_close(handle);
        if (z == line) return 0;
        *z = '\0';
        *next = 0x7FFFFFFF;  // nothing after a Ctrl+Z counts
        return 1;
    }
    if (end != nullptr) {
        *next = offset + (end - line) + 1;
        *end = '\0';
    } else {
        line[got] = '\0';
        *next = got == size - 1 ? skip_rest_of_line(handle, offset + got) : offset + got;
    }
    dos_close(handle);
    size_t length = std::strlen(line);
    while (length > 0 && line[length - 1] == '\r') line[--length] = '\0';
    return 1;
}

bool find_label(const char* path, const char* label, long* offset) {
    char wanted[LABEL_LENGTH + 1];
    int length = 0;
    const char* p = skip_blanks(label);
    while (*p == ':') ++p;
    while (*p != '\0' && !is_word_separator(*p) && length < LABEL_LENGTH)
        wanted[length++] = text::ascii_upper(*p++);
    wanted[length] = '\0';
    char line[BATCH_LINE_SIZE];
    long at = 0, next = 0;
    while (read_batch_line(path, at, line, sizeof line, &next) == 1) {
        char found[LABEL_LENGTH + 1];
        if (line_label(line, found) && std::strcmp(found, wanted) == 0) {
            *offset = next;
            return true;
        }
        at = next;
    }
    return false;
}
