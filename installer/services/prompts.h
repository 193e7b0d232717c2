// The installer's reusable questions, answered by single key presses.
#pragma once

#include <cstdint>

// Room a directory name needs: 8 characters and the terminator.
constexpr int DIRECTORY_NAME_SIZE = 9;

// The question, then NO (0) / YES (1); 1 for YES, 0 for NO.
int16_t ask_no_yes(const char* question);
// 1 when the user wants the directory updated, 0 when not.
int16_t ask_update_directory(const char* directory);
// 1 for a metric set-up, 0 for inches. new_directory: directory is the new
// installation directory.
int16_t ask_inch_or_metric(const char* directory, int new_directory);
// Up to 8 upper-case letters and digits, ended by Enter; buffer holds at
// least DIRECTORY_NAME_SIZE bytes.
void read_directory_name(char* buffer);
