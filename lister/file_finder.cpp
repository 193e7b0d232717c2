/*
 * Runs a DOS directory search and turns each match into a path. The search position lives in the
 * finder's find_block, so first_match must come before next_match on the same object.
 */
#include "lister/file_finder.h"

#include <cstring>

#include "lister/lister_strings.h"
#include "platform/clib/dos_calls.h"

FileFinder::FileFinder(const char* search_path, uint16_t mask) : attributes(mask) {
    copy_bounded(spec, search_path, DOS_PATH_SIZE);
    std::memset(&find_block, 0, sizeof find_block);
}

namespace {

// The directory part of the search path and the name of the entry just found.
int deliver(const FileFinder* finder, int result, char* path, int size) {
    // Emptied first, so a failed search leaves no earlier path behind.
    if (size > 0) path[0] = '\0';
    if (result < 0) return result;
    const char* last_backslash = std::strrchr(finder->spec, '\\');
    if (last_backslash) {
        // For "LIBRARY1\MANUFACT.DAT" the backslash is at index 8, so prefix is 9 and a bound of
        // 10 copies "LIBRARY1\" with its terminator.
        int prefix = static_cast<int>(last_backslash - finder->spec) + 1;
        copy_bounded(path, finder->spec, prefix + 1 < size ? prefix + 1 : size);
    }
    // The extra byte leaves room for a terminator after a name that fills the field.
    char name[sizeof finder->find_block.name + 1];
    copy_bounded(name, finder->find_block.name, sizeof name);
    append_bounded(path, name, size);
    return 0;
}

}  // namespace

int first_match(FileFinder* finder, char* path, int size) {
    int result = dos_find_first(finder->spec, finder->attributes, &finder->find_block);
    return deliver(finder, result, path, size);
}

int next_match(FileFinder* finder, char* path, int size) {
    int result = dos_find_next(&finder->find_block);
    return deliver(finder, result, path, size);
}
