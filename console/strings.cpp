#include "console/strings.h"

#include <cmath>
#include <cstring>

namespace strings {

const unsigned char GERMAN_LETTERS[9] = {0x84, 0x8E, 0x94, 0x99, 0x81, 0x9A, 0xE1, 0xE1, 0x00};
int16_t german_letters_enabled = 0;

namespace {

constexpr int GERMAN_LETTER_COUNT = 8;

bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }

// Position of c among the German letters, or -1.
int german_position(int c) {
    for (int i = 0; i < GERMAN_LETTER_COUNT; ++i)
        if (GERMAN_LETTERS[i] == c) return i;
    return -1;
}

}  // namespace

int is_letter(int c) {
    c &= 0xFF;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return 1;
    if (c >= 0x80 && german_letters_enabled != 0 && german_position(c) >= 0) return 1;
    return 0;
}

int to_upper(int c) {
    c &= 0xFF;
    if (c > 0x80 && german_letters_enabled != 0) {
        int position = german_position(c);
        if (position >= 0) return position % 2 == 0 ? GERMAN_LETTERS[position + 1] : c;
    }
    return text::ascii_upper(c);
}

void upper_in_place(char* s) {
    for (; *s != '\0'; ++s) *s = static_cast<char>(to_upper(static_cast<unsigned char>(*s)));
}

char* trim_blanks(char* s) {
    text::trim_right(s);
    size_t start = 0;
    while (is_blank_or_tab(s[start])) ++start;
    if (start > 0) std::memmove(s, s + start, std::strlen(s + start) + 1);
    return s;
}

char* justify(int mode, char* dest, const char* src, int width) {
    char fill = ' ';
    if (mode >= 3) {
        fill = static_cast<char>(mode);
        mode = JUSTIFY_LEFT;
    }
    if (width < 0) width = 0;
    int length = static_cast<int>(std::strlen(src));
    int count = length < width ? length : width;
    char* field = dest;
    int field_width = width;
    if (mode == JUSTIFY_RIGHT) {
        dest[width] = '\0';
        int at = width - 1;
        for (int i = length - 1; i >= length - count; --i) dest[at--] = src[i];
        while (at >= 0) dest[at--] = fill;
        return dest;
    }
    if (mode == JUSTIFY_CENTRE) {
        int lead = (width - count) / 2;
        for (int i = 0; i < lead; ++i) field[i] = fill;
        field += lead;
        field_width -= lead;
    }
    std::memcpy(field, src, static_cast<size_t>(count));
    for (int i = count; i < field_width; ++i) field[i] = fill;
    field[field_width] = '\0';
    return dest;
}

int filter_chars(char* s, const char* set, int replacement) {
    int write = 0;
    for (int read = 0; s[read] != '\0'; ++read) {
        if (char_position(set, static_cast<unsigned char>(s[read])) != 0) {
            if (replacement != 0) s[write++] = static_cast<char>(replacement);
        } else {
            s[write++] = s[read];
        }
    }
    s[write] = '\0';
    return write;
}

int remove_chars(char* s, const char* set) { return filter_chars(s, set, 0); }

int replace_chars(char* s, const char* set, int replacement) {
    return filter_chars(s, set, replacement);
}

void strip_trailing_zeros(char* s) {
    trim_blanks(s);
    if (std::strchr(s, '.') == nullptr) return;
    size_t length = std::strlen(s);
    while (length > 0 && s[length - 1] == '0') --length;
    if (length > 0 && s[length - 1] == '.') --length;
    s[length] = '\0';
}

int char_position(const char* set, int c) {
    c &= 0xFF;
    for (int i = 0;; ++i) {
        if (static_cast<unsigned char>(set[i]) == c) return i + 1;
        if (set[i] == '\0') return 0;
    }
}

char* fill_chars(char* s, int size, int c) {
    if (size <= 0) return s;
    int count = size - 1;
    std::memset(s, c, static_cast<size_t>(count));
    s[count] = '\0';
    return s;
}

char* pad_right(char* s, int size, int c) {
    int length = static_cast<int>(std::strlen(s));
    if (length >= size - 1) return s;
    for (int i = length; i < size - 1; ++i) s[i] = static_cast<char>(c);
    s[size - 1] = '\0';
    return s;
}

double round_to_step(double x, int16_t n) {
    volatile double scaled = x * n;
    volatile double shifted = scaled + 0.5;
    return std::floor(shifted) / n;
}

}  // namespace strings
