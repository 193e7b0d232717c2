#include "platform/clib/dos_calls.h"

#include "platform/api/platform.h"

namespace {

// The result of the last call here that failed (see dos_last_failure).
long last_failure = 0;

template <typename Result>
Result noted(Result result) {
    if (result < 0) last_failure = result;
    return result;
}

}  // namespace

long dos_last_failure() { return last_failure; }

int dos_open(const char* path, int mode) { return noted(g_platform->dos->open(path, mode)); }
int dos_create(const char* path) { return noted(g_platform->dos->create(path)); }
long dos_read(int h, void* b, unsigned long n) { return noted(g_platform->dos->read(h, b, n)); }
long dos_write(int h, const void* b, unsigned long n) {
    return noted(g_platform->dos->write(h, b, n));
}
long dos_seek(int h, long offset, int origin) {
    return noted(g_platform->dos->seek(h, offset, origin));
}
int dos_commit(int h) { return noted(g_platform->dos->commit(h)); }
int dos_close(int h) { return noted(g_platform->dos->close(h)); }
int dos_get_file_time(int h, dos::FileTime* t) {
    return noted(g_platform->dos->get_file_time(h, t));
}
int dos_set_file_time(int h, const dos::FileTime& t) {
    return noted(g_platform->dos->set_file_time(h, t));
}
int dos_remove(const char* path) { return noted(g_platform->dos->remove(path)); }
int dos_rename(const char* from, const char* to) {
    return noted(g_platform->dos->rename(from, to));
}
int dos_getfileattr(const char* path, unsigned* attributes) {
    return noted(g_platform->dos->get_attributes(path, attributes));
}
int dos_setfileattr(const char* path, unsigned attributes) {
    return noted(g_platform->dos->set_attributes(path, attributes));
}
int dos_mkdir(const char* path) { return noted(g_platform->dos->make_dir(path)); }
int dos_commit_dir(const char* path) { return noted(g_platform->dos->commit_dir(path)); }
int dos_chdir(const char* path) { return noted(g_platform->dos->change_dir(path)); }
int dos_get_drive() { return g_platform->dos->get_current_drive(); }
void dos_set_drive(int drive) { g_platform->dos->set_current_drive(drive); }
bool dos_drive_exists(int drive) { return g_platform->dos->drive_exists(drive); }
int dos_getcwd(char* buffer, int size) {
    return g_platform->dos->get_current_dir(-1, buffer, size);
}
int dos_getdcwd(int drive, char* buffer, int size) {
    return g_platform->dos->get_current_dir(drive, buffer, size);
}
int dos_find_first(const char* spec, unsigned attributes, dos::FindBlock* block) {
    return g_platform->dos->find_first(spec, attributes, block);
}
int dos_find_next(dos::FindBlock* block) { return g_platform->dos->find_next(block); }
void dos_find_close(dos::FindBlock* block) { g_platform->dos->find_close(block); }
int dos_same_file(const char* a, const char* b) { return g_platform->dos->same_file(a, b); }
int dos_free_space(int drive, dos::FreeSpace* space) {
    return g_platform->dos->get_free_space(drive, space);
}
void dos_set_verify(bool on) { g_platform->dos->set_verify(on); }
bool dos_verify() { return g_platform->dos->verify(); }
const char* dos_getenv(const char* name) { return g_platform->host->get_env(name); }

int dos_to_host(const char* dos_path, char* host_path, int size) {
    dos::HostPathsApi* paths = g_platform->host_paths;
    if (paths == nullptr) return dos::ERR_INVALID_FUNCTION;
    return paths->dos_to_host(dos_path, host_path, size);
}

int host_to_dos(const char* host_path, char* dos_path, int size) {
    dos::HostPathsApi* paths = g_platform->host_paths;
    if (paths == nullptr) return dos::ERR_INVALID_FUNCTION;
    return paths->host_to_dos(host_path, dos_path, size);
}

void dos_drop_caches() {
    if (g_platform->host_paths != nullptr) g_platform->host_paths->drop_caches();
}
