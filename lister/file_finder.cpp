#include "lister/file_finder.h"

#include <cstring>

#include "lister/lister_strings.h"
#include "platform/clib/diagnostics.h"
#include "platform/clib/dos_calls.h"

FileFinder::FileFinder(const char* search_path, uint16_t mask) : attributes(mask) {
    copy_bounded(spec, search_path, DOS_PATH_SIZE);
    std::memset(&find_block, 0, sizeof find_block);
}

namespace {

// A search that failed for another reason than finding nothing (more): the
// directory could not be read. The report still takes it for an empty one,
// as DOS did; standard error names it and the reason.
void report_unreadable(const FileFinder* finder, int result) {
    if (result == dos::ERR_FILE_NOT_FOUND || result == dos::ERR_NO_MORE_FILES ||
        result == dos::ERR_PATH_NOT_FOUND)
        return;
    const char* reason = dos_error_text(result);
    char directory[DOS_PATH_SIZE];
    const char* last_backslash = std::strrchr(finder->spec, '\\');
    if (last_backslash != nullptr) {
        int length = static_cast<int>(last_backslash - finder->spec);
        copy_bounded(directory, finder->spec,
                     length + 1 < DOS_PATH_SIZE ? length + 1 : DOS_PATH_SIZE);
        if (length == 0 || directory[length - 1] == ':')
            append_bounded(directory, "\\", DOS_PATH_SIZE);
    } else if (dos_getcwd(directory, DOS_PATH_SIZE) < 0) {
        copy_bounded(directory, ".", DOS_PATH_SIZE);
    }
    char host[DIAG_TEXT_SIZE];
    diag_host_path(directory, host, sizeof host);
    diag_report("directory cannot be read", host, reason);
}

// The directory part of the search path and the name of the entry just found.
int deliver(const FileFinder* finder, int result, char* path, int size) {
    if (size > 0) path[0] = '\0';
    if (result < 0) report_unreadable(finder, result);
    if (result < 0) return result;
    const char* last_backslash = std::strrchr(finder->spec, '\\');
    if (last_backslash) {
        int prefix = static_cast<int>(last_backslash - finder->spec) + 1;
        copy_bounded(path, finder->spec, prefix + 1 < size ? prefix + 1 : size);
    }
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
