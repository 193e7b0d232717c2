// Host files for fixtures: the one set of helpers every test uses to lay
// out and inspect the directories behind its drives.
//
// write_file makes the missing parent directories and tells the drive
// layer in g_platform (if any) to read its directories again, so what a
// test writes is seen at the next DOS call.
#pragma once

#include <time.h>

#include <string>

// Writes the bytes, parents made; false when the file cannot be written.
bool write_file(const std::string& host_path, const std::string& bytes);
// The same as another program would write it: the drive layer is not told
// (for tests of what the programs do to see such changes).
bool write_file_behind(const std::string& host_path, const std::string& bytes);
// The file's bytes; "" when it cannot be read.
std::string read_file(const std::string& host_path);
// True when anything (file, directory, link) has the path.
bool host_exists(const std::string& host_path);
// What the path itself is (a link is not followed): a symbolic link, a
// regular file.
bool host_is_link(const std::string& host_path);
bool host_is_regular(const std::string& host_path);
// Makes the directory with its parents; true when it is a directory after.
bool make_host_dir(const std::string& host_path);
// Removes the file or the whole tree (taking back rights a test took away);
// true when nothing is left at the path.
bool remove_host_tree(const std::string& host_path);
// Removes everything inside the directory, keeping it.
void empty_host_dir(const std::string& host_path);
// Modification time of the path; {-1, -1} when it cannot be read.
timespec host_mtime(const std::string& host_path);
bool set_host_mtime(const std::string& host_path, int64_t seconds, long nanoseconds);

// A new directory under $TMPDIR (else /tmp) named prefix_XXXXXX, its real
// path; "" when it cannot be made.
std::string make_temp_dir(const std::string& prefix);
// Where the program `name` is: the first of PATH's directories, then those
// of more_dirs (a colon-separated list), that holds it executable; "" when
// none does.
std::string find_tool(const std::string& name, const std::string& more_dirs = "");
