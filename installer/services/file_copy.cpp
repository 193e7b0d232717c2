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

// Ends the installer with status. renamed_dir: a directory that earlier
// copies renamed their files into and that waits for its flush (nullptr
// when none): its entries go to storage if they can, and the status stands
// whatever that flush gives.
[[noreturn]] void end_installer(int status, const char* renamed_dir) {
    if (renamed_dir != nullptr) dos_commit_dir(renamed_dir);
    con_exit(status);
}

[[noreturn]] void fail(const char* message, int status, const char* renamed_dir) {
    con_printf("%s", message);
    end_installer(status, renamed_dir);
}

// The message of a failure, with its line on standard error (what, path
// and reason).
[[noreturn]] void fail_saying(const char* message, int status, const char* renamed_dir,
                              const char* what, const char* path, const char* reason) {
    report_file_failure(what, path, reason);
    fail(message, status, renamed_dir);
}

// A failure after the temporary file was made: it goes, the target stays.
// what, path and reason: the line on standard error.
[[noreturn]] void fail_discarding(int temp, const char* temp_path, const char* message,
                                  const char* renamed_dir, const char* what, const char* path,
                                  const char* reason) {
    report_file_failure(what, path, reason);
    dos_close(temp);
    dos_remove(temp_path);
    fail(message, 11, renamed_dir);
}

const char READ_FAILED[] = "\n\aError reading from file (DISK MAY BE BAD)\n\n";
const char WRITE_FAILED[] = "\n\aError writing to file (DISK MAYBE FULL)\n\n";
const char CLOSE_FAILED[] = "\n\aError closing temporary file (DISK MAYBE FULL)\n\n";

bool is_control_file(const char* name) {
    for (const char* control : DISK_CONTROL_FILES)
        if (std::strcmp(name, control) == 0) return true;
    return false;
}

// Opens the source and takes its time and its size.
int open_source(const char* source_path, dos::FileTime* time, long* size, const char* renamed_dir) {
    int source = dos_open(source_path, dos::OPEN_READ);
    if (source < 0) {
        report_file_failure("cannot open", source_path, dos_error_text(source));
        con_printf("\n\aERROR! Unable to Open file %s \n\n", source_path);
        end_installer(9, renamed_dir);
    }
    *size = dos_seek(source, 0, dos::SEEK_FROM_END);
    int timed = dos_get_file_time(source, time);
    long back = dos_seek(source, 0, dos::SEEK_FROM_START);
    if (timed < 0 || *size < 0 || back != 0) {
        dos_close(source);
        int error = timed < 0   ? timed
                    : *size < 0 ? static_cast<int>(*size)
                                : static_cast<int>(back);
        fail_saying(READ_FAILED, 11, renamed_dir, "cannot read", source_path,
                    dos_error_text(error));
    }
    return source;
}

// Copies the size bytes the source had when it was opened into the
// temporary file, then closes the source. A source that ends early, or that
// has another size once they are read (it grew or shrank while it was
// copied), is a read error: the copy would be no whole file.
void copy_contents(int source, const char* source_path, long size, int temp, const char* temp_path,
                   const char* renamed_dir) {
    for (long left = size; left > 0;) {
        unsigned long want = left < COPY_CHUNK ? static_cast<unsigned long>(left) : COPY_CHUNK;
        long got = dos_read(source, copy_buffer, want);
        if (got <= 0 || got > static_cast<long>(want)) {
            dos_close(source);
            fail_discarding(
                temp, temp_path, READ_FAILED, renamed_dir, "cannot read", source_path,
                got < 0 ? dos_error_text(static_cast<int>(got)) : "the file ended early");
        }
        long put = dos_write(temp, copy_buffer, static_cast<unsigned long>(got));
        if (put != got) {
            dos_close(source);
            fail_discarding(temp, temp_path, WRITE_FAILED, renamed_dir, "cannot write", temp_path,
                            dos_error_text(static_cast<int>(put)));
        }
        left -= got;
    }
    long size_now = dos_seek(source, 0, dos::SEEK_FROM_END);
    dos_close(source);
    if (size_now != size)
        fail_discarding(temp, temp_path, READ_FAILED, renamed_dir, "cannot read", source_path,
                        "the file changed its size while it was copied");
}

// The written temporary file takes the final name.
void put_in_place(int temp, const char* temp_path, const char* final_path,
                  const dos::FileTime& time, const char* renamed_dir) {
    // The time is set on the open file, so that nothing written after it
    // can change it again.
    int result = dos_set_file_time(temp, time);
    if (result < 0)
        fail_discarding(temp, temp_path, WRITE_FAILED, renamed_dir, "cannot set the time of",
                        temp_path, dos_error_text(result));
    // With the verify flag on, the new contents reach stable storage before
    // they take the final name.
    // A failed step removes the temporary file (the handle is closed
    // whatever the close gives); the old file stays whole under its name.
    result = dos_verify() ? dos_commit(temp) : 0;
    if (result < 0) {
        report_file_failure("cannot commit", temp_path, dos_error_text(result));
        dos_close(temp);
        dos_remove(temp_path);
        fail(CLOSE_FAILED, 12, renamed_dir);
    }
    result = dos_close(temp);
    if (result < 0) {
        report_file_failure("cannot close", temp_path, dos_error_text(result));
        dos_remove(temp_path);
        fail(CLOSE_FAILED, 12, renamed_dir);
    }

    // The rename replaces an old file of the final name in one step: until
    // then the old file stays whole.
    result = dos_rename(temp_path, final_path);
    if (result < 0) {
        report_file_failure("cannot rename the temporary file to", final_path,
                            dos_error_text(result));
        dos_remove(temp_path);
        fail("\n\aError renaming temporary file\n\n", 13, renamed_dir);
    }
}

// copy_file without the flush of target_dir's entries.
void copy_into(const char* source_path, const char* target_dir, const char* renamed_dir) {
    con_printf("\ncopying %s to %s", source_path, target_dir);

    const char* name = file_name_of(source_path);
    char final_path[DOS_PATH_SIZE];
    char temp_path[DOS_PATH_SIZE];
    bool paths_fit = text::join_path(final_path, target_dir, name, sizeof final_path) &&
                     text::join_path(temp_path, target_dir, COPY_TEMP_NAME, sizeof temp_path);

    dos::FileTime time{};
    long size = 0;
    int source = open_source(source_path, &time, &size, renamed_dir);

    int temp = paths_fit ? dos_create(temp_path) : -1;
    if (temp < 0) {
        dos_close(source);
        fail_saying("\n\aERROR! Unable to Create temporary file\n\n", 10, renamed_dir,
                    "cannot create the temporary file", paths_fit ? temp_path : target_dir,
                    paths_fit ? dos_error_text(temp) : "too long for a DOS path");
    }
    copy_contents(source, source_path, size, temp, temp_path, renamed_dir);
    put_in_place(temp, temp_path, final_path, time, renamed_dir);
}

// The directory that holds path, as text: up to the last backslash, which
// stays only when it is the root's ("\DESIGN" gives "\", "C:\DESIGN\LIBRARY"
// gives "C:\DESIGN", "DESIGN" gives "", the current directory).
void parent_of(const char* path, char* parent) {
    size_t end = std::strlen(path);
    while (end > 0 && text::is_separator(path[end - 1])) --end;
    size_t keep = end;
    while (keep > 0 && !text::is_separator(path[keep - 1]) && path[keep - 1] != ':') --keep;
    if (keep > 1 && text::is_separator(path[keep - 1]) && path[keep - 2] != ':') --keep;
    if (keep >= static_cast<size_t>(DOS_PATH_SIZE)) keep = DOS_PATH_SIZE - 1;
    std::memcpy(parent, path, keep);
    parent[keep] = '\0';
}

}  // namespace

void copy_file(const char* source_path, const char* target_dir) {
    copy_into(source_path, target_dir, nullptr);
    flush_directory(target_dir);
}

void flush_directory(const char* directory) {
    int result = dos_verify() ? dos_commit_dir(directory) : 0;
    if (result < 0)
        fail_saying(CLOSE_FAILED, 12, nullptr, "cannot flush the entries of", directory,
                    dos_error_text(result));
}

int make_flushed_directory(const char* path) {
    int made = dos_mkdir(path);
    if (made < 0) return made;
    char parent[DOS_PATH_SIZE];
    parent_of(path, parent);
    flush_directory(parent);
    return made;
}

int16_t copy_disk_files(const char* pattern, const char* target_dir, int only_new) {
    char search[DOS_PATH_SIZE];
    std::snprintf(search, sizeof search, "%s%s", source_drive, pattern);
    int16_t count = 0;
    bool renamed = false;  // files wait in target_dir for the flush of its entries
    dos::FindBlock block{};
    int found = dos_find_first(search, dos::ATTR_ALL, &block);
    for (; found >= 0; found = dos_find_next(&block)) {
        if (block.attribute & dos::ATTR_DIRECTORY) continue;
        char name[NAME_SIZE];
        text::copy_bounded(name, block.name, NAME_SIZE);
        if (is_control_file(name)) continue;
        char source_path[DOS_PATH_SIZE];
        std::snprintf(source_path, sizeof source_path, "%s%s", source_drive, name);
        if (!only_new || !file_exists(target_dir, name)) {
            copy_into(source_path, target_dir, renamed ? target_dir : nullptr);
            renamed = dos_verify();
        }
        ++count;
    }
    check_copy_search_end(found, search, renamed ? target_dir : nullptr);
    // One flush for all the files renamed into the directory.
    if (renamed) flush_directory(target_dir);
    return count;
}

void check_copy_search_end(int result, const char* search_path, const char* renamed_dir) {
    if (result == dos::ERR_NO_MORE_FILES || result == dos::ERR_FILE_NOT_FOUND ||
        result == dos::ERR_PATH_NOT_FOUND)
        return;
    // The directory searched: the path up to its pattern ("." for none).
    char directory[DOS_PATH_SIZE];
    size_t keep = std::strlen(search_path);
    while (keep > 0 && !text::is_separator(search_path[keep - 1]) && search_path[keep - 1] != ':')
        --keep;
    if (keep >= sizeof directory) keep = sizeof directory - 1;
    std::memcpy(directory, search_path, keep);
    directory[keep] = '\0';
    if (keep == 0) text::copy_bounded(directory, ".", sizeof directory);
    fail_saying(READ_FAILED, 11, renamed_dir, "cannot read the directory", directory,
                dos_error_text(result));
}

bool is_read_error(int result) {
    switch (result) {
        case dos::ERR_FILE_NOT_FOUND:
        case dos::ERR_PATH_NOT_FOUND:
        case dos::ERR_ACCESS_DENIED:
        case dos::ERR_NO_MORE_FILES:
        case dos::ERR_INVALID_DRIVE:
        case dos::ERR_INVALID_FUNCTION:
            return false;
        default:
            return result < 0;
    }
}

void stop_on_read_error(const char* what, const char* dos_path, int result) {
    fail_saying(READ_FAILED, 11, nullptr, what, dos_path, dos_error_text(result));
}
