// The safe file copy: every file the installer puts on the hard disk goes
// through a temporary file that takes the final name in one step.
#pragma once

#include <cstdint>

// The temporary file of a copy, in the target directory.
constexpr char COPY_TEMP_NAME[] = "TEMP.$$$";

// Copies source_path into target_dir under the source's file name, keeping
// its modification time. Returns only on success; every failure ends the
// installer with its own message and status.
void copy_file(const char* source_path, const char* target_dir);

// Copies every file of the distribution drive's current directory that
// matches pattern into target_dir, leaving out the disk's control files and
// subdirectories; with only_new, only the files target_dir does not have.
// Returns the number of files considered.
int16_t copy_disk_files(const char* pattern, const char* target_dir, int only_new);

// A search of a directory to copy from that ended on a failure (a directory
// that cannot be read) rather than on its last match is a read error of the
// disk: the copy's read-error message, status 11.
void check_copy_search_end(int result);
