// The DOS services as free functions, named after the DOS C library calls
// that the programs use. Their bodies reach the platform handle; this
// header does not, so the programs see the calls and nothing behind them.
#pragma once

#include "platform/api/dos_api.h"

int dos_open(const char* path, int mode);
int dos_create(const char* path);
long dos_read(int h, void* b, unsigned long n);
long dos_write(int h, const void* b, unsigned long n);
long dos_seek(int h, long offset, int origin);
int dos_commit(int h);
int dos_close(int h);
int dos_get_file_time(int h, dos::FileTime* t);
int dos_set_file_time(int h, const dos::FileTime& t);
int dos_remove(const char* path);
int dos_rename(const char* from, const char* to);
int dos_mkdir(const char* path);
int dos_commit_dir(const char* path);
int dos_chdir(const char* path);
int dos_get_drive();
void dos_set_drive(int drive);
bool dos_drive_exists(int drive);  // 0 = A
int dos_getcwd(char* buffer, int size);
// The full current directory of a drive (0 = A), as _getdcwd gives it.
int dos_getdcwd(int drive, char* buffer, int size);
int dos_find_first(const char* spec, unsigned attributes, dos::FindBlock* block);
int dos_find_next(dos::FindBlock* block);
// Ends a search the program leaves before its end (see dos::DosApi::find_close).
void dos_find_close(dos::FindBlock* block);
// 1 when two existing files are one on the host, 0 when not, negative when
// either is missing or the drives cannot tell.
int dos_same_file(const char* a, const char* b);
// The attribute bits of an entry (_dos_getfileattr) and setting a file's.
int dos_getfileattr(const char* path, unsigned* attributes);
int dos_setfileattr(const char* path, unsigned attributes);
int dos_free_space(int drive, dos::FreeSpace* space);
void dos_set_verify(bool on);
bool dos_verify();  // the verify flag as last set
const char* dos_getenv(const char* name);
// The result of the last file or directory call above that failed (0 when
// none has), for the diagnostics' reason (see dos_error_text).
long dos_last_failure();

// Where the drives lie on the host (see dos::HostPathsApi). Without a host
// side to the drives the translations give ERR_INVALID_FUNCTION and the
// cache drop does nothing.
int dos_to_host(const char* dos_path, char* host_path, int size);
int host_to_dos(const char* host_path, char* dos_path, int size);
void dos_drop_caches();  // after a child process ran
