// Copying file contents for COPY and XCOPY, and what their failures say.
#pragma once

#include "platform/api/dos_api.h"

// Appends the file's bytes to the open target (in ASCII mode up to its
// first Ctrl+Z); its time in *time when asked. 0, or a negative DOS error
// (ERR_READ_FAULT: the source could not be opened or read).
int batch_append_file(const char* source, int target, bool ascii, dos::FileTime* time);
// Copies source onto target (made or replaced), keeping the source's time.
int batch_copy_file(const char* source, const char* target);
// The message of a failed write or creation.
const char* copy_error_message(int error);
// Shows what a failed copy of source says: DOS's read-fault message for a
// source that cannot be read (ERR_READ_FAULT), else copy_error_message's.
void show_copy_error(int error, const char* source);
// Whether a search ended in an error (a damaged directory) rather than by
// finding nothing more.
bool search_failed(int result);
// A change refused by a write-protected disk: DOS's critical-error line
// ("Write protect error writing drive A") on the screen, answered as with
// Fail (nothing asked, no key read); the command then says what it says of
// a failed change. Nothing for any other error.
void note_write_protect(int error, const char* path);
// Whether copying source onto target would write the source itself: the
// same full name, or a target that is there and is the same file on the
// host (two drives over one folder, a link).
bool copy_onto_itself(const char* source, const char* target);
