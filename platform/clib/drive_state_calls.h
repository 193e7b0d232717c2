// The drives' state as free functions over the platform handle (whether a
// drive exists, the current directory of any drive and the verify switch
// are in dos_calls.h): which disk a changer drive holds, removing a
// directory, and starting a child process that finds each changer drive
// with the disk now in it.
#pragma once

#include "platform/clib/dos_calls.h"

int dos_rmdir(const char* path);
// Which disk of the drive's list (DOS_DRIVE_X) is in it: 0 for the first.
int dos_changer_disk(int drive);

// Runs program (no shell) in host_directory as the host's run_program does;
// every changer drive's DOS_DRIVE_X reaches the child with the disk now in
// the drive first, so the child sees the disk the parent sees.
int dos_run_with_drives(const char* program, const char* const* arguments,
                        const char* host_directory);

// The child's setting of one drive ("DOS_DRIVE_A=/d/disk2:/d/disk3:/d/disk1")
// from the drive's list and the disk in it; false when the list needs no
// change (one disk, or the first one in the drive) or does not fit.
bool changer_setting(const char* name, const char* list, int disk, char* out, int size);
