#include "platform/clib/drive_state_calls.h"

#include <cstdio>
#include <cstring>

#include "platform/api/platform.h"
#include "platform/clib/diagnostics.h"

namespace {

constexpr int DRIVES = 26;
constexpr int SETTING_SIZE = 4200;

// The disks of the drive as the drive layer has them (patterns expanded,
// refused entries left out, each the real path of its root) joined by ':',
// and the name of the drive's variable; nullptr for a drive without disks.
const char* drive_list(int drive, char* name, int size, char* list, int list_size) {
    std::snprintf(name, static_cast<size_t>(size), "DOS_DRIVE_%c", 'A' + drive);
    if (dos_drive_disks(drive, list, list_size) < 0 || list[0] == '\0') return nullptr;
    return list;
}

// The n-th non-empty entry of a ':' list: its start and length; false past the end.
bool list_entry(const char* list, int n, const char** start, int* length) {
    const char* p = list;
    for (int seen = 0;; ++seen) {
        while (*p == ':') ++p;
        if (*p == '\0') return false;
        const char* end = p;
        while (*end != '\0' && *end != ':') ++end;
        if (seen == n) {
            *start = p;
            *length = static_cast<int>(end - p);
            return true;
        }
        p = end;
    }
}

}  // namespace

int dos_rmdir(const char* path) { return g_platform->dos->remove_dir(path); }
int dos_changer_disk(int drive) { return g_platform->dos->current_disk(drive); }

bool changer_setting(const char* name, const char* list, int disk, char* out, int size) {
    const char* start;
    int length;
    if (disk <= 0 || list == nullptr || !list_entry(list, disk, &start, &length)) return false;
    int used = std::snprintf(out, static_cast<size_t>(size), "%s=", name);
    int count = 0;
    while (list_entry(list, count, &start, &length)) ++count;
    for (int k = 0; k < count; ++k) {
        list_entry(list, (disk + k) % count, &start, &length);
        if (used + length + 2 > size) return false;
        if (k > 0) out[used++] = ':';
        std::memcpy(out + used, start, static_cast<size_t>(length));
        used += length;
    }
    out[used] = '\0';
    return true;
}

int dos_run_with_drives(const char* program, const char* const* arguments,
                        const char* host_directory) {
    static char settings[DRIVES][SETTING_SIZE];
    const char* pointers[DRIVES + 1];
    int count = 0;
    for (int drive = 0; drive < DRIVES; ++drive) {
        char name[16];
        static char disks[SETTING_SIZE];
        const char* list = drive_list(drive, name, sizeof name, disks, sizeof disks);
        if (list == nullptr || !dos_drive_exists(drive)) continue;
        if (changer_setting(name, list, dos_changer_disk(drive), settings[count], SETTING_SIZE)) {
            pointers[count] = settings[count];
            ++count;
        }
    }
    pointers[count] = nullptr;
    return g_platform->host->run_program_with_env(program, arguments, host_directory, pointers);
}
