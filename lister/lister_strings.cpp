#include "lister/lister_strings.h"

#include <cstring>

namespace {

char upper_of(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void copy_bounded(char* target, const char* source, int size) {
    if (size <= 0) return;
    int n = 0;
    while (n < size - 1 && source[n] != '\0') {
        target[n] = source[n];
        ++n;
    }
    target[n] = '\0';
}

void append_bounded(char* target, const char* source, int size) {
    if (size <= 0) return;
    int used = static_cast<int>(strnlen(target, static_cast<size_t>(size)));
    if (used >= size) {
        target[size - 1] = '\0';
        return;
    }
    copy_bounded(target + used, source, size - used);
}

void trim_blanks(char* text) {
    size_t length = std::strlen(text);
    while (length > 0 && is_blank(text[length - 1])) text[--length] = '\0';
    size_t start = 0;
    while (start < length && is_blank(text[start])) ++start;
    if (start > 0) std::memmove(text, text + start, length - start + 1);
}

void fold_upper(char* text) {
    for (; *text != '\0'; ++text) *text = upper_of(*text);
}

bool equal_ignoring_case(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (upper_of(*a) != upper_of(*b)) return false;
    return *a == *b;
}
