#include "installer/services/file_copy.h"

#include <cstdio>
#include <cstring>

#include "common/sizes.h"
#include "common/text.h"
#include "installer/services/disk_list.h"
#include "installer/services/disk_reports.h"
#include "installer/services/install_globals.h"
#include "platform/clib/con_io.h"
#include "platform/clib/diagnostics.h"
#include "platform/clib/dos_calls.h"

namespace {

constexpr int NAME_SIZE = 13;

// The control files of a distribution disk, never copied.
constexpr const char* DISK_CONTROL_FILES[] = {"DISKLIST", "EURO.)))", "FRAME.)))"};

// The part of a path after its last drive colon or backslash.
const char* file_name_of(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == ':' || text::is_separator(*p)) name = p + 1;
    return name;
}

// directory, a backslash unless it is empty or ends with one, then name.
// False when the path does not fit.
bool join_path(char* path, const char* directory, const char* name) {
    size_t length = std::strlen(directory);
    const char* separator = (length > 0 && !text::is_separator(directory[length - 1])) ? "\\" : "";
    int written = std::snprintf(path, DOS_PATH_SIZE, "%s%s%s", directory, separator, name);
    return written >= 0 && written < DOS_PATH_SIZE;
}

[[noreturn]] void fail(const char* message, int status) {
    con_printf("%s", message);
    con_exit(status);
}

// The message of a failure, with its line on standard error.
[[noreturn]] void fail_saying(const char* message, int status, const char* what, const char* path,
                              const char* reason) {
    report_file_failure(what, path, reason);
    fail(message, status);
}

// A failure after the temporary file was made: it goes, the target stays.
// what, path and reason: the line on standard error.
[[noreturn]] void fail_discarding(int temp, const char* temp_path, const char* message,
                                  const char* what, const char* path, const char* reason) {
    report_file_failure(what, path, reason);
    dos_close(temp);
    dos_remove(temp_path);
    fail(message, 11);
}

const char READ_FAILED[] = "\n\aError reading from file (DISK MAY BE BAD)\n\n";
const char WRITE_FAILED[] = "\n\aError writing to file (DISK MAYBE FULL)\n\n";
const char CLOSE_FAILED[] = "\n\aError closing temporary file (DISK MAYBE FULL)\n\n";

bool is_control_file(const char* name) {
    for (const char* control : DISK_CONTROL_FILES)
        if (std::strcmp(name, control) == 0) return true;
    return false;
}

// Opens a copy's source and reads its time; a failure ends the installer.
int open_source(const char* source_path, dos::FileTime* time) {
    int source = dos_open(source_path, dos::OPEN_READ);
    if (source < 0) {
        report_file_failure("cannot open", source_path, dos_error_text(source));
        con_printf("\n\aERROR! Unable to Open file %s \n\n", source_path);
        con_exit(9);
    }
    int timed = dos_get_file_time(source, time);
    if (timed < 0) {
        dos_close(source);
        fail_saying(READ_FAILED, 11, "cannot read the time of", source_path, dos_error_text(timed));
    }
    return source;
}

// Gives the temporary file its time, its contents to stable storage (with
// the verify flag on) and the final name; a failure ends the installer.
void finish_copy(int temp, const char* temp_path, const char* final_path,
                 const dos::FileTime& time) {
    // The time is set on the open file, so that nothing written after it
    // can change it again.
    int result = dos_set_file_time(temp, time);
    if (result < 0)
        fail_discarding(temp, temp_path, WRITE_FAILED, "cannot set the time of", temp_path,
                        dos_error_text(result));
    // With the verify flag on, the new contents reach stable storage before
    // they take the final name.
    result = dos_verify() ? dos_commit(temp) : 0;
    if (result < 0) {
        report_file_failure("cannot commit", temp_path, dos_error_text(result));
        dos_close(temp);
        fail(CLOSE_FAILED, 12);
    }
    result = dos_close(temp);
    if (result < 0)
        fail_saying(CLOSE_FAILED, 12, "cannot close", temp_path, dos_error_text(result));

    // The rename replaces an old file of the final name in one step: until
    // then the old file stays whole.
    result = dos_rename(temp_path, final_path);
    if (result < 0)
        fail_saying("\n\aError renaming temporary file\n\n", 13,
                    "cannot rename the temporary file to", final_path, dos_error_text(result));
}

}  // namespace

void copy_file(const char* source_path, const char* target_dir) {
    con_printf("\ncopying %s to %s", source_path, target_dir);

    const char* name = file_name_of(source_path);
    char final_path[DOS_PATH_SIZE];
    char temp_path[DOS_PATH_SIZE];
    bool paths_fit =
        join_path(final_path, target_dir, name) && join_path(temp_path, target_dir, COPY_TEMP_NAME);

    dos::FileTime time{};
    int source = open_source(source_path, &time);

    int temp = paths_fit ? dos_create(temp_path) : -1;
    if (temp < 0) {
        dos_close(source);
        fail_saying("\n\aERROR! Unable to Create temporary file\n\n", 10,
                    "cannot create the temporary file", paths_fit ? temp_path : target_dir,
                    paths_fit ? dos_error_text(temp) : "too long for a DOS path");
    }

    for (;;) {
        long got = dos_read(source, copy_buffer, COPY_CHUNK);
        if (got == 0) break;
        if (got < 0) {
            dos_close(source);
            fail_discarding(temp, temp_path, READ_FAILED, "cannot read", source_path,
                            dos_error_text(got));
        }
        long put = dos_write(temp, copy_buffer, static_cast<unsigned long>(got));
        if (put != got) {
            dos_close(source);
            fail_discarding(temp, temp_path, WRITE_FAILED, "cannot write", temp_path,
                            dos_error_text(put));
        }
    }
    dos_close(source);

    finish_copy(temp, temp_path, final_path, time);
}

int16_t copy_disk_files(const char* pattern, const char* target_dir, int only_new) {
    char search[DOS_PATH_SIZE];
    std::snprintf(search, sizeof search, "%s%s", source_drive, pattern);
    int16_t count = 0;
    dos::FindBlock block{};
    for (int found = dos_find_first(search, dos::ATTR_ALL, &block); found >= 0;
         found = dos_find_next(&block)) {
        if (block.attribute & dos::ATTR_DIRECTORY) continue;
        char name[NAME_SIZE];
        text::copy_bounded(name, block.name, NAME_SIZE);
        if (is_control_file(name)) continue;
        char source_path[DOS_PATH_SIZE];
        std::snprintf(source_path, sizeof source_path, "%s%s", source_drive, name);
        if (!only_new || !file_exists(target_dir, name)) copy_file(source_path, target_dir);
        ++count;
    }
    return count;
}
