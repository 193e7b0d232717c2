// The safe file copy: every file the installer puts on the hard disk goes
// through a temporary file that takes the final name in one step.
#pragma once

#include <cstdint>

// The temporary file of a copy, in the target directory.
constexpr char COPY_TEMP_NAME[] = "TEMP.$$$";

// Copies source_path into target_dir under the source's file name, keeping
// its modification time. It copies the size the source has when it is
// opened; a source whose size changes meanwhile is a read error. With the
// verify flag on, the new file reaches stable storage before it takes its
// name, and target_dir's entries after. Returns only on success; every
// failure ends the installer with its own message and status.
void copy_file(const char* source_path, const char* target_dir);

// Copies every file of the distribution drive's current directory that
// matches pattern into target_dir, leaving out the disk's control files and
// subdirectories; with only_new, only the files target_dir does not have.
// With the verify flag on, target_dir's entries are flushed once, after the
// last copy (a copy that fails flushes them before the installer ends, and
// keeps its own status). Returns the number of files considered.
int16_t copy_disk_files(const char* pattern, const char* target_dir, int only_new);

// With the verify flag on, flushes a directory's entries to stable storage;
// when that fails, the installer ends with the copy's close-error message
// and status 12.
void flush_directory(const char* directory);

// Makes a directory and, with the verify flag on, flushes its entry into
// its parent (see flush_directory). The result of the make: 0, or the
// negative DOS error (a directory that exists already gives one).
int make_flushed_directory(const char* path);

// A search (of the pattern search_path) of a directory to copy from that
// ended on a failure (a directory that cannot be read, an entry that cannot
// be looked at) rather than on its last match is a read error of the disk:
// the copy's read-error message, status 11 and a line on standard error
// naming the directory and the reason (after the entries of files already
// renamed into renamed_dir, if given, are flushed).
void check_copy_search_end(int result, const char* search_path, const char* renamed_dir = nullptr);

// Whether a DOS call's error is a read error (an I/O error, a shortage of
// descriptors, any failure but a refusal or an absence) rather than "not
// there" or "not for you".
bool is_read_error(int result);

// A read error met where the answer decides what the installer reads or
// overwrites (the walk of the hard disk, the probe of a file): the copy's
// read-error message, status 11 and a line "what: host path: reason".
[[noreturn]] void stop_on_read_error(const char* what, const char* dos_path, int result);
