// The DOS services as free functions over the platform handle, named after
// the DOS C library calls that the programs use.
#pragma once

#include "platform/api/dos_api.h"
#include "platform/api/platform.h"

inline int dos_open(const char* path, int mode) { return g_platform->dos->open(path, mode); }
inline int dos_create(const char* path) { return g_platform->dos->create(path); }
inline long dos_read(int h, void* b, unsigned long n) { return g_platform->dos->read(h, b, n); }
inline long dos_write(int h, const void* b, unsigned long n) {
    return g_platform->dos->write(h, b, n);
}
inline long dos_seek(int h, long offset, int origin) {
    return g_platform->dos->seek(h, offset, origin);
}
inline int dos_commit(int h) { return g_platform->dos->commit(h); }
inline int dos_close(int h) { return g_platform->dos->close(h); }
inline int dos_get_file_time(int h, dos::FileTime* t) {
    return g_platform->dos->get_file_time(h, t);
}
inline int dos_set_file_time(int h, const dos::FileTime& t) {
    return g_platform->dos->set_file_time(h, t);
}
inline int dos_remove(const char* path) { return g_platform->dos->remove(path); }
inline int dos_rename(const char* from, const char* to) { return g_platform->dos->rename(from, to); }
inline int dos_mkdir(const char* path) { return g_platform->dos->make_dir(path); }
inline int dos_chdir(const char* path) { return g_platform->dos->change_dir(path); }
inline int dos_get_drive() { return g_platform->dos->get_current_drive(); }
inline void dos_set_drive(int drive) { g_platform->dos->set_current_drive(drive); }
inline int dos_getcwd(char* buffer, int size) {
    return g_platform->dos->get_current_dir(-1, buffer, size);
}
inline int dos_find_first(const char* spec, unsigned attributes, dos::FindBlock* block) {
    return g_platform->dos->find_first(spec, attributes, block);
}
inline int dos_find_next(dos::FindBlock* block) { return g_platform->dos->find_next(block); }
inline int dos_free_space(int drive, dos::FreeSpace* space) {
    return g_platform->dos->get_free_space(drive, space);
}
inline void dos_set_verify(bool on) { g_platform->dos->set_verify(on); }
inline const char* dos_getenv(const char* name) { return g_platform->host->get_env(name); }
