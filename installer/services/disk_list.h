// The distribution disk list: the key file of every disk, loaded from
// DISKLIST on disk 1, and the installer's one test for the presence of a
// file.
#pragma once

#include <cstdint>

// What a disk's key file says about the disk.
constexpr int16_t DISK_KIND_FIRST = 1;
constexpr int16_t DISK_KIND_PLAIN = 2;
constexpr int16_t DISK_KIND_GRAPHICS = 3;
constexpr int16_t DISK_KIND_OBJECTS = 4;

// The longest key file name a DISKLIST line may hold (line end not counted).
constexpr int DISK_NAME_MAX = 14;

// Loads DISKLIST from the distribution drive into disk_list and returns the
// number of lines (0 when the file is missing or empty). A list that does
// not fit the table ends the installer with status 3.
int16_t load_disk_list();

// Asks whether the user has the panel optimization program; "N" blanks the
// last entry of the list.
void ask_panel_optimization();

// 1 when directory\name can be opened for reading, else 0. No backslash is
// put between them when the name carries its own drive or starts with a
// separator: file_exists("", path) tests a whole path.
int file_exists(const char* directory, const char* name);

// The disk kind of a disk other than disk 1, by its key file.
int16_t disk_kind_of(const char* key_file);
