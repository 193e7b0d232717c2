// Buffered streams over the DOS file handles, as the DOS C library gives
// them: binary mode ("rb", "wb", "wb+", "r+b", "ab") and text mode ("r",
// "w", "w+", "a"). In text mode a write turns each line feed into CR LF and
// a read turns CR LF into LF and ends at a Ctrl-Z (0x1A). Streams come from
// a fixed table: nothing is allocated per open.
#pragma once

#include <cstddef>

struct DosFile;

constexpr int DOS_EOF = -1;
constexpr int DOS_MAX_STREAMS = 20;

DosFile* dos_fopen(const char* path, const char* mode);  // nullptr on failure
int dos_fclose(DosFile* file);                           // 0, or DOS_EOF on failure
size_t dos_fread(void* buffer, size_t size, size_t count, DosFile* file);
size_t dos_fwrite(const void* buffer, size_t size, size_t count, DosFile* file);
// Like fgets: at most n - 1 bytes, stops after a line feed; nullptr at end
// of file with nothing read, or on an error.
char* dos_fgets(char* buffer, int n, DosFile* file);
int dos_fgetc(DosFile* file);
int dos_fputc(int c, DosFile* file);
int dos_fputs(const char* text, DosFile* file);
int dos_fprintf(DosFile* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
int dos_fseek(DosFile* file, long offset, int origin);  // origins of dos::SeekOrigin; 0 or -1
long dos_ftell(DosFile* file);
int dos_fflush(DosFile* file);
int dos_feof(DosFile* file);
int dos_ferror(DosFile* file);
// The DOS handle under the stream (for the file-time calls).
int dos_fileno(DosFile* file);
// Closes every open stream; returns how many were open.
int dos_fcloseall();
