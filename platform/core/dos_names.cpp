#include "platform/core/dos_names.h"

#include <cstring>

namespace dos {

namespace {

constexpr size_t NAME_PLACES = 8;
constexpr size_t EXTENSION_PLACES = 3;

// One part of a name or pattern: its bytes and their count.
struct Part {
    const char* text;
    size_t length;
};

// Splits at the last dot; has_dot tells whether there was one.
void split_name(const char* text, size_t length, Part* name, Part* extension, bool* has_dot) {
    const char* dot = nullptr;
    for (size_t i = length; i > 0; --i) {
        if (text[i - 1] == '.') {
            dot = text + i - 1;
            break;
        }
    }
    if (dot == nullptr) {
        *name = {text, length};
        *extension = {text + length, 0};
        *has_dot = false;
        return;
    }
    *name = {text, static_cast<size_t>(dot - text)};
    *extension = {dot + 1, length - static_cast<size_t>(dot - text) - 1};
    *has_dot = true;
}

bool part_match(Part pattern, size_t places, Part text) {
    if (pattern.length > places) pattern.length = places;
    size_t at = 0;
    for (size_t i = 0; i < pattern.length; ++i) {
        char p = pattern.text[i];
        if (p == '*') return true;
        if (p == '?') {
            if (at < text.length) ++at;  // at the end of the part it matches nothing
            continue;
        }
        if (at >= text.length || text::ascii_upper(text.text[at]) != text::ascii_upper(p))
            return false;
        ++at;
    }
    return at == text.length;
}

}  // namespace

bool name_char_valid(unsigned char c) {
    if (c >= 0x80) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && std::strchr("`!#$%&'()-@^_{}~", c) != nullptr;
}

bool name_valid(const char* name, size_t length) {
    size_t dot = length;
    for (size_t i = 0; i < length; ++i) {
        if (name[i] == '.') {
            if (dot != length) return false;  // a second dot
            dot = i;
        } else if (!name_char_valid(static_cast<unsigned char>(name[i]))) {
            return false;
        }
    }
    if (dot == 0 || dot > NAME_PLACES) return false;
    if (dot == length) return true;
    size_t extension = length - dot - 1;
    return extension >= 1 && extension <= EXTENSION_PLACES;
}

bool name_valid(const char* name) { return name_valid(name, std::strlen(name)); }

bool upper_name(const char* name, size_t length, char* out, size_t out_size) {
    if (out_size == 0) return false;
    if (length >= out_size) {
        out[0] = '\0';
        return false;
    }
    for (size_t i = 0; i < length; ++i) out[i] = text::ascii_upper(name[i]);
    out[length] = '\0';
    return true;
}

bool pattern_valid(const char* pattern) {
    size_t length = std::strlen(pattern);
    if (length == 0) return false;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(pattern[i]);
        if (c != '.' && c != '*' && c != '?' && !name_char_valid(c)) return false;
    }
    return true;
}

bool has_wildcard(const char* text) { return std::strpbrk(text, "*?") != nullptr; }

bool wildcard_match(const char* pattern, const char* name, NoDotRule rule) {
    Part pattern_name, pattern_extension, name_part, name_extension;
    bool pattern_dot = false, name_dot = false;
    split_name(pattern, std::strlen(pattern), &pattern_name, &pattern_extension, &pattern_dot);
    split_name(name, std::strlen(name), &name_part, &name_extension, &name_dot);
    if (!pattern_dot && rule == NoDotRule::WILDCARD_ANY_EXTENSION && has_wildcard(pattern))
        pattern_extension = {"*", 1};
    return part_match(pattern_name, NAME_PLACES, name_part) &&
           part_match(pattern_extension, EXTENSION_PLACES, name_extension);
}

int compare_names(const char* a, const char* b) { return std::strcmp(a, b); }

}  // namespace dos
