// The programs' own lines on standard error, in the host's form
// "program: what: host path: reason", and the questions behind them that
// only the platform can answer (the host's reason of a failed call, the
// disks of a drive, why a drive is absent, where a file lies instead).
// While the console draws on the terminal that standard error shows, the
// lines are held and come out when the terminal is given back.
#pragma once

// The installed name of the program, set once at start ("dravelin").
void diag_set_program(const char* name);
const char* diag_program();
// Whether standard error's terminal reads UTF-8 (the user's locale says
// so), which decides how bytes from 0x80 up are quoted in the lines.
void diag_set_utf8(bool utf8);

// One line "program: what: path: reason"; an empty or null part is left
// out with its separator. Every part is quoted: control bytes (and the C1
// controls, or invalid UTF-8, as the locale has it) become escapes such as
// "\033", so that no text from a file or a disk reaches the terminal raw.
void diag_report(const char* what, const char* path, const char* reason);

// Room for a host path or a list of them in a line.
constexpr int DIAG_TEXT_SIZE = 1024;

// The host path of a DOS path for a line, as far as the drives can tell:
// the host path when the path resolves, else that of its deepest parent
// that does with the rest of the path after it, else the DOS path itself.
void diag_host_path(const char* dos_path, char* host_path, int size);

// The system's reason for the last failed file or directory call: the
// drive layer's host words ("No such file or directory") when its last
// failure was that one, else the words of the DOS error. "" when no call
// has failed.
const char* dos_last_error_text();
// The reason for a failed call that gave result: the drive layer's own
// words when its last failure gave this result, else the words of the DOS
// error (a count >= 0 reads as a short transfer).
const char* dos_error_text(long result);

// The host directories of the disks of a drive, joined by ':' in their
// order as set; negative when the drive is unmapped.
int dos_drive_disks(int drive, char* text, int size);
// Why a drive is absent although its variable was set: the warning given
// at start ("DOS_DRIVE_A: /x: No such file or directory"); 0 with "" when
// its variable was not set, negative when the drive is mapped.
int dos_drive_refusal(int drive, char* text, int size);
// The sub-folders of a host folder, those that hold an entry named `name`
// (in any case) first, each group in name order, joined by ':'. Returns how
// many hold it (0: none, or the folder cannot be read).
int host_sub_folders_holding(const char* host_folder, const char* name, char* text, int size);

// One name of a list in a line's part: in double quotes, with a backslash
// before a double quote or a backslash, so that the names stay apart (the
// line's quoting writes its control bytes as escapes). Cut short with "..."
// when it does not fit.
void diag_quote(const char* text, char* quoted, int size);

// The entries the disk in the drive left out of its directories read so far
// for their names and not told before: how many (0: none), up to a few of
// them in names (paths below the disk's root, each ended by a NUL, the list
// by an empty one), the disk's host directory in root.
int dos_left_out_entries(int drive, char* names, int size, char* root, int root_size);
