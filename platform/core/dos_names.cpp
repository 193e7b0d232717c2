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

namespace {

// One part of a name or pattern in its places: '*' fills the rest with
// '?', the places after its end are blank.
void fcb_part(Part part, size_t places, char* out) {
    size_t at = 0;
    for (size_t i = 0; i < part.length && at < places; ++i) {
        if (part.text[i] == '*') {
            while (at < places) out[at++] = '?';
            break;
        }
        out[at++] = text::ascii_upper(part.text[i]);
    }
    while (at < places) out[at++] = ' ';
}

}  // namespace

void fcb_pattern(const char* pattern, char* places, NoDotRule rule) {
    Part name, extension;
    bool dot = false;
    split_name(pattern, std::strlen(pattern), &name, &extension, &dot);
    if (!dot && rule == NoDotRule::WILDCARD_ANY_EXTENSION && has_wildcard(pattern))
        extension = {"*", 1};
    fcb_part(name, NAME_PLACES, places);
    fcb_part(extension, EXTENSION_PLACES, places + NAME_PLACES);
}

bool fcb_match(const char* places, const char* name) {
    Part name_part, extension;
    bool dot = false;
    size_t length = std::strlen(name);
    split_name(name, length, &name_part, &extension, &dot);
    if (name_part.length > NAME_PLACES || extension.length > EXTENSION_PLACES) return false;
    char own[FCB_PLACES];
    fcb_part(name_part, NAME_PLACES, own);
    fcb_part(extension, EXTENSION_PLACES, own + NAME_PLACES);
    for (int i = 0; i < FCB_PLACES; ++i)
        if (places[i] != '?' && places[i] != own[i]) return false;
    return true;
}

bool wildcard_match(const char* pattern, const char* name, NoDotRule rule) {
    char places[FCB_PLACES];
    fcb_pattern(pattern, places, rule);
    return fcb_match(places, name);
}

bool fcb_every_name(const char* places) {
    for (int i = 0; i < FCB_PLACES; ++i)
        if (places[i] != '?') return false;
    return true;
}

bool device_name(const char* name) {
    static const char* const DEVICES[] = {"NUL",  "CON",  "PRN",  "AUX",  "COM1", "COM2",
                                          "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
    size_t base = std::strcspn(name, ".");
    for (const char* device : DEVICES) {
        if (std::strlen(device) != base) continue;
        size_t i = 0;
        while (i < base && text::ascii_upper(name[i]) == device[i]) ++i;
        if (i == base) return true;
    }
    return false;
}

int compare_names(const char* a, const char* b) { return std::strcmp(a, b); }

}  // namespace dos
