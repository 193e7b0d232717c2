// CD / CHDIR, MD / MKDIR and RD / RMDIR.
#include <cstring>

#include "batch/commands.h"
#include "batch/file_copy.h"
#include "batch/messages.h"
#include "batch/output.h"
#include "batch/paths.h"
#include "batch/text.h"
#include "common/text.h"
#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"
#include "platform/clib/drive_state_calls.h"

namespace {

// The one path a directory command takes; false (having said so) when
// there is none.
bool one_path(const char* rest, char* path, int size, bool required) {
    Words words;
    split_words(rest, true, &words);
    if (words.count == 0) {
        if (required) out_puts(batch_msg::PARAMETER_MISSING);
        path[0] = '\0';
        return !required;
    }
    text::copy_bounded(path, words.word[0], size);
    return true;
}

bool drive_missing(const char* path) {
    int drive = path_drive(path);
    if (drive >= 0 && drive < 26 && dos_drive_exists(drive)) return false;
    out_puts(batch_msg::INVALID_DRIVE);
    return true;
}

}  // namespace

void command_cd(BatchSession*, BatchFrame*, const char* rest) {
    char path[BATCH_PATH_SIZE];
    one_path(rest, path, sizeof path, false);
    if (drive_missing(path)) return;
    if (path[0] == '\0' || (path[1] == ':' && path[2] == '\0')) {
        char current[BATCH_PATH_SIZE];
        if (dos_getdcwd(path_drive(path), current, sizeof current) >= 0)
            out_printf("%s\n", current);
        return;
    }
    if (dos_chdir(path) < 0) out_puts(batch_msg::INVALID_DIRECTORY);
}

void command_md(BatchSession*, BatchFrame*, const char* rest) {
    char path[BATCH_PATH_SIZE];
    if (!one_path(rest, path, sizeof path, true) || drive_missing(path)) return;
    int made = dos_mkdir(path);
    if (made < 0) {
        note_write_protect(made, path);
        out_puts(batch_msg::UNABLE_TO_CREATE_DIRECTORY);
    }
}

void command_rd(BatchSession*, BatchFrame*, const char* rest) {
    char path[BATCH_PATH_SIZE];
    if (!one_path(rest, path, sizeof path, true) || drive_missing(path)) return;
    char full[BATCH_PATH_SIZE], current[BATCH_PATH_SIZE];
    if (full_path(path, full, sizeof full) &&
        dos_getdcwd(path_drive(path), current, sizeof current) >= 0 &&
        text_equal_nocase(full, current)) {
        out_printf(batch_msg::RD_CURRENT, full);
        return;
    }
    int removed = dos_rmdir(path);
    if (removed < 0) {
        note_write_protect(removed, path);
        out_puts(batch_msg::RD_FAILED);
    }
}
