// The installer's lines on standard error beside its console messages: why
// the disk list cannot be read and where the disks are, which file a
// wrong-disk prompt looks for, and the host path and the system's reason of
// a file that cannot be copied or written, and where a mouse driver was
// looked for.
#pragma once

// The disk list at path ("A:DISKLIST") cannot be opened: where it was looked
// for (the drive's current directory and its host folder) and why not, or
// why the drive is absent; and a hint when the disks lie in sub-folders.
void report_missing_disk_list(const char* path);

// The disk list at path was read but cannot be used, for the reason given.
void report_disk_list_problem(const char* path, const char* reason);

// The disk in the drive does not hold the key file (key_path, "A:GRAIN1.BIT")
// of the disk asked for (disk_name, "DISK #2"): names the file and the
// drive's disks.
void report_wrong_disk(const char* disk_name, const char* key_path);

// No mouse driver (MOUSE.COM or MSMOUSE.COM) in the root of source_drive
// ("A:"), on any of its disks, after none was found on the target drive:
// where it was looked for, and what to add to the drive's disks.
void report_no_mouse_driver(const char* source_drive);

// A file at dos_path could not be handled (what: "cannot create"): its
// host path and the reason.
void report_file_failure(const char* what, const char* dos_path, const char* reason);

// The disk in the drive of path ("A:") left entries of its directories out
// (names that are no DOS names, or one name in several letter cases): one
// line naming the disk and up to a few of them, then how many more. Nothing
// when it left none out, or told them before.
void report_left_out_entries(const char* path);
