// The bounded copy and append, the cut of trailing blanks and the path
// joining of common/text.h.
#include "common/text.h"

#include <cstring>

namespace text {

void copy_bounded(char* dest, const char* src, int size) {
    if (size <= 0) return;
    int n = 0;
    while (n < size - 1 && src[n] != '\0') {
        dest[n] = src[n];
        ++n;
    }
    dest[n] = '\0';
}

void append_bounded(char* dest, const char* src, int size) {
    if (size <= 0) return;
    const void* end = std::memchr(dest, '\0', static_cast<size_t>(size - 1));
    if (end == nullptr) {
        dest[size - 1] = '\0';
        return;
    }
    int used = static_cast<int>(static_cast<const char*>(end) - dest);
    copy_bounded(dest + used, src, size - used);
}

char* trim_right(char* s) {
    size_t length = std::strlen(s);
    while (length > 0 && (s[length - 1] == ' ' || s[length - 1] == '\t')) --length;
    s[length] = '\0';
    return s;
}

bool join_path(char* dest, const char* directory, const char* name, int size) {
    size_t length = std::strlen(directory);
    bool bare = length == 0 || is_separator(directory[length - 1]) || directory[length - 1] == ':';
    size_t total = length + (bare ? 0 : 1) + std::strlen(name);
    if (size <= 0 || total >= static_cast<size_t>(size)) return false;
    size_t name_length = std::strlen(name);
    std::memmove(dest, directory, length);
    if (!bare) dest[length++] = '\\';
    std::memcpy(dest + length, name, name_length + 1);
    return true;
}

}  // namespace text
