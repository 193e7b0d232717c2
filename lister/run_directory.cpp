#include "lister/run_directory.h"

#include <cstring>

#include "lister/lister_strings.h"
#include "platform/clib/dos_calls.h"

int enter_run_directory() {
    const char* value = dos_getenv("DBDIR");
    if (!value) return 1;
    // A value too long for a path names no directory; cut down, it could
    // name another one.
    if (std::strlen(value) >= static_cast<size_t>(DOS_PATH_SIZE)) return -1;
    char path[DOS_PATH_SIZE];
    copy_bounded(path, value, DOS_PATH_SIZE);
    // A lower-case drive letter names the same drive.
    if (path[1] == ':') path[0] = static_cast<char>(text::ascii_upper(path[0]));
    if (dos_chdir(path) < 0) return -1;
    // A value without a drive names no drive here unless its first
    // character happens to be a mapped drive's letter, as on DOS.
    dos_set_drive(static_cast<unsigned char>(path[0]) - 'A');
    return 1;
}

int save_directory(SavedDirectory* saved) {
    saved->drive = static_cast<int16_t>(dos_get_drive());
    saved->path[0] = '\0';
    dos_getcwd(saved->path, DOS_PATH_SIZE);
    return 1;
}

int restore_directory(const SavedDirectory* saved) {
    dos_set_drive(saved->drive);
    dos_chdir(saved->path);
    return 1;
}
