// Start-up of the installer: source drive, disk list, edition, banner, the
// machine checks and the product kind of the distribution.
#pragma once

#include <cstdint>

#include "installer/sequence/install_state.h"
#include "platform/api/dos_api.h"

// Runs every start-up step; ends the program on each unfit condition.
// program_path is the installer's own path (its first argument).
void start_up(InstallState* state, const char* program_path);

// The advice to free more memory; ends the program with status 6.
[[noreturn]] void memory_advice();

// The drive letter of the program's path, or 'A' when it names none.
char source_drive_letter(const char* program_path);

// Free bytes less one cluster, in signed 32-bit arithmetic: a drive with no
// free cluster gives a negative figure.
int32_t free_space_less_one_cluster(const dos::FreeSpace& space);

// The DOS verify flag, turned on for every later write.
void set_verify_on();
