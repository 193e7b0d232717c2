#include "batch/paths.h"

#include <cstring>

#include "batch/text.h"
#include "common/text.h"
#include "platform/clib/dos_calls.h"
#include "platform/clib/drive_state_calls.h"

namespace {

// One part (base or extension) of a name under the same part of a template.
int template_part(const char* name, int name_length, const char* pattern, int pattern_length,
                  char* out, int size) {
    int used = 0;
    for (int i = 0; i < pattern_length && used < size - 1; ++i) {
        if (pattern[i] == '*') {
            for (int k = i; k < name_length && used < size - 1; ++k) out[used++] = name[k];
            break;
        }
        if (pattern[i] == '?') {
            if (i < name_length) out[used++] = name[i];
        } else {
            out[used++] = pattern[i];
        }
    }
    out[used] = '\0';
    return used;
}

}  // namespace

bool has_wildcards(const char* text) { return std::strpbrk(text, "*?") != nullptr; }

namespace {

// Whether the places of one part (8 or 3) are all wildcards: a '*', or a
// '?' in each place.
bool part_every_name(const char* part, size_t length, size_t places) {
    size_t marks = 0;
    for (size_t i = 0; i < length; ++i) {
        if (part[i] == '*') return true;
        if (part[i] != '?') return false;
        ++marks;
    }
    return marks >= places;
}

}  // namespace

bool matches_every_name(const char* name) {
    const char* dot = std::strrchr(name, '.');
    size_t base = dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name);
    if (!part_every_name(name, base, 8)) return false;
    // Without a dot a search names no extension ("*" is no "*.*").
    return dot != nullptr && part_every_name(dot + 1, std::strlen(dot + 1), 3);
}

int command_find_first(const char* spec, unsigned attributes, dos::FindBlock* block) {
    return dos_find_first(spec, attributes | dos::SEARCH_FCB, block);
}

void split_path(const char* path, char* directory, int directory_size, char* name, int name_size) {
    const char* cut = path;
    if (path[0] != '\0' && path[1] == ':') cut = path + 2;
    for (const char* p = path; *p != '\0'; ++p)
        if (text::is_separator(*p)) cut = p + 1;
    int length = static_cast<int>(cut - path);
    if (length >= directory_size) length = directory_size - 1;
    std::memcpy(directory, path, static_cast<size_t>(length));
    directory[length] = '\0';
    text::copy_bounded(name, cut, name_size);
}

bool is_directory(const char* path) {
    char spec[BATCH_PATH_SIZE + 8];
    if (!text::join_path(spec, path, "*.*", sizeof spec)) return false;
    dos::FindBlock block;
    int result = command_find_first(spec, dos::ATTR_ALL, &block);
    dos_find_close(&block);
    return result >= 0 || result == dos::ERR_FILE_NOT_FOUND || result == dos::ERR_NO_MORE_FILES;
}

int path_drive(const char* path) {
    if (path[0] != '\0' && path[1] == ':') return text::ascii_upper(path[0]) - 'A';
    return dos_get_drive();
}

bool full_path(const char* path, char* out, int size) {
    int drive = path_drive(path);
    const char* p = path[0] != '\0' && path[1] == ':' ? path + 2 : path;
    char base[BATCH_PATH_SIZE];
    if (drive < 0 || drive >= 26 || dos_getdcwd(drive, base, sizeof base) < 0) return false;
    if (text::is_separator(*p)) base[3] = '\0';  // "X:\"
    text::copy_bounded(out, base, size);
    while (*p != '\0') {
        while (text::is_separator(*p)) ++p;
        const char* end = p;
        while (*end != '\0' && !text::is_separator(*end)) ++end;
        int length = static_cast<int>(end - p);
        size_t used = std::strlen(out);
        if (length == 2 && p[0] == '.' && p[1] == '.') {
            char* last = std::strrchr(out, '\\');
            if (last != nullptr) *(last == out + 2 ? last + 1 : last) = '\0';
        } else if (length > 0 && !(length == 1 && p[0] == '.')) {
            if (used + static_cast<size_t>(length) + 2 > static_cast<size_t>(size)) return false;
            if (out[used - 1] != '\\') out[used++] = '\\';
            for (int i = 0; i < length; ++i) out[used++] = text::ascii_upper(p[i]);
            out[used] = '\0';
        }
        p = end;
    }
    return true;
}

void apply_template(const char* name, const char* pattern, char* out, int size) {
    const char* name_dot = std::strchr(name, '.');
    const char* pattern_dot = std::strchr(pattern, '.');
    int name_base =
        name_dot ? static_cast<int>(name_dot - name) : static_cast<int>(std::strlen(name));
    int pattern_base = pattern_dot ? static_cast<int>(pattern_dot - pattern)
                                   : static_cast<int>(std::strlen(pattern));
    int used = template_part(name, name_base, pattern, pattern_base, out, size);
    if (pattern_dot == nullptr || used >= size - 2) return;
    const char* name_ext = name_dot ? name_dot + 1 : "";
    char ext[8];
    int ext_length =
        template_part(name_ext, static_cast<int>(std::strlen(name_ext)), pattern_dot + 1,
                      static_cast<int>(std::strlen(pattern_dot + 1)), ext, sizeof ext);
    if (ext_length == 0 || used + 1 + ext_length >= size) return;
    out[used] = '.';
    std::strcpy(out + used + 1, ext);
}

bool names_nul(const char* path) {
    char directory[BATCH_PATH_SIZE], leaf[BATCH_ARG_SIZE];
    split_path(path, directory, sizeof directory, leaf, sizeof leaf);
    char* dot = std::strpbrk(leaf, ".:");
    if (dot != nullptr) *dot = '\0';
    return text_equal_nocase(leaf, "NUL");
}
