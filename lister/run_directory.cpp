#include "lister/run_directory.h"

#include <cstdio>
#include <cstring>

#include "lister/lister_strings.h"
#include "platform/clib/diagnostics.h"
#include "platform/clib/dos_calls.h"

namespace {

// The mapped drives' letters ("A: C:").
void mapped_drives(char* text, size_t size) {
    size_t length = 0;
    text[0] = '\0';
    for (int drive = 0; drive < 26 && length + 4 < size; ++drive) {
        if (!dos_drive_exists(drive)) continue;
        int put = std::snprintf(text + length, size - length, "%s%c:", length ? " " : "",
                                static_cast<char>('A' + drive));
        if (put > 0) length += static_cast<size_t>(put);
    }
}

// The line on standard error when DBDIR cannot be entered. A value that
// looks like a host path gets told what is wanted instead.
void report_run_directory(const char* value, const char* reason) {
    if (value[0] != '/' && value[0] != '~') {
        char why[160];
        std::snprintf(why, sizeof why, "cannot be entered: %s", reason);
        diag_report("DBDIR", value, why);
        return;
    }
    char drives[80];
    mapped_drives(drives, sizeof drives);
    char dos_path[DOS_PATH_SIZE];
    char why[DOS_PATH_SIZE + 160];
    if (value[0] == '/' && host_to_dos(value, dos_path, sizeof dos_path) >= 0)
        std::snprintf(why, sizeof why,
                      "a DOS path is wanted, such as C:\\QV; this folder is %s here", dos_path);
    else
        std::snprintf(why, sizeof why,
                      "a DOS path is wanted, such as C:\\QV (the mapped drives: %s)", drives);
    diag_report("DBDIR", value, why);
}

}  // namespace

namespace {

int change_to_run_directory(bool report) {
    const char* value = dos_getenv("DBDIR");
    if (!value) return 1;
    // A value too long for a path names no directory; cut down, it could
    // name another one.
    if (std::strlen(value) >= static_cast<size_t>(DOS_PATH_SIZE)) {
        if (report) report_run_directory(value, "longer than a DOS path");
        return -1;
    }
    char path[DOS_PATH_SIZE];
    copy_bounded(path, value, DOS_PATH_SIZE);
    // A lower-case drive letter names the same drive.
    if (path[1] == ':') path[0] = static_cast<char>(text::ascii_upper(path[0]));
    int entered = dos_chdir(path);
    if (entered < 0) {
        if (report) report_run_directory(value, dos_error_text(entered));
        return -1;
    }
    // A value without a drive names no drive here unless its first
    // character happens to be a mapped drive's letter, as on DOS.
    dos_set_drive(static_cast<unsigned char>(path[0]) - 'A');
    return 1;
}

}  // namespace

int enter_run_directory() { return change_to_run_directory(true); }

int reenter_run_directory() { return change_to_run_directory(false); }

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
