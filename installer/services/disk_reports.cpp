#include "installer/services/disk_reports.h"

#include <cstdio>
#include <cstring>

#include "common/sizes.h"
#include "platform/clib/diagnostics.h"
#include "platform/clib/dos_calls.h"

namespace {

// The drive a DOS path names (0 = A); the current one when it names none.
int drive_of(const char* path) {
    if (path[0] != '\0' && path[1] == ':') {
        char letter = path[0];
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        return letter - 'A';
    }
    return dos_get_drive();
}

// Why the drive is absent: the warning about its setting, or that it was
// never set.
void report_absent_drive(const char* path, int drive) {
    char letter = static_cast<char>('A' + drive);
    char refusal[DIAG_TEXT_SIZE];
    char reason[DIAG_TEXT_SIZE + 64];
    dos_drive_refusal(drive, refusal, sizeof refusal);
    if (refusal[0] != '\0') {
        // The warning starts with the variable's name.
        char* end = std::strchr(refusal, ':');
        if (end != nullptr) *end = '\0';
        std::snprintf(reason, sizeof reason, "%c: is not mapped: %s was refused (see above)",
                      letter, refusal);
    } else {
        std::snprintf(reason, sizeof reason, "%c: is not mapped; set DOS_DRIVE_%c", letter, letter);
    }
    diag_report(path, nullptr, reason);
}

}  // namespace

void report_missing_disk_list(const char* path) {
    const char* why = dos_last_error_text();
    int drive = drive_of(path);
    if (!dos_drive_exists(drive)) {
        report_absent_drive(path, drive);
        return;
    }
    char directory[DOS_PATH_SIZE];
    if (dos_getdcwd(drive, directory, sizeof directory) < 0) directory[0] = '\0';
    char what[DOS_PATH_SIZE * 2];
    std::snprintf(what, sizeof what, "%s (in %s)", path, directory);
    char host[DIAG_TEXT_SIZE];
    diag_host_path(path, host, sizeof host);
    diag_report(what, host, why[0] != '\0' ? why : "file not found");

    char folder[DIAG_TEXT_SIZE];
    char drive_root[3] = {static_cast<char>('A' + drive), ':', '\0'};
    if (dos_to_host(drive_root, folder, sizeof folder) < 0) return;
    char folders[DIAG_TEXT_SIZE];
    if (host_sub_folders_holding(folder, "DISKLIST", folders, sizeof folders) <= 0) return;
    char hint[DIAG_TEXT_SIZE + 64];
    std::snprintf(hint, sizeof hint, "the disks are in its sub-folders: DOS_DRIVE_%c=%s",
                  drive_root[0], folders);
    diag_report(path, folder, hint);
}

void report_disk_list_problem(const char* path, const char* reason) {
    char host[DIAG_TEXT_SIZE];
    diag_host_path(path, host, sizeof host);
    diag_report(path, host, reason);
}

void report_wrong_disk(const char* disk_name, const char* key_path) {
    char what[DOS_PATH_SIZE + 64];
    std::snprintf(what, sizeof what, "%s: key file %s", disk_name, key_path);
    char host[DIAG_TEXT_SIZE];
    diag_host_path(key_path, host, sizeof host);
    int drive = drive_of(key_path);
    char disks[DIAG_TEXT_SIZE];
    if (dos_drive_disks(drive, disks, sizeof disks) < 0) disks[0] = '\0';
    char reason[DIAG_TEXT_SIZE + 64];
    std::snprintf(reason, sizeof reason, "on no disk of %c: (its disks: %s)",
                  static_cast<char>('A' + drive), disks[0] != '\0' ? disks : "none");
    diag_report(what, host, reason);
}

void report_no_mouse_driver(const char* source_drive) {
    int drive = drive_of(source_drive);
    char letter = static_cast<char>('A' + drive);
    char target = static_cast<char>('A' + dos_get_drive());
    char disks[DIAG_TEXT_SIZE];
    if (dos_drive_disks(drive, disks, sizeof disks) < 0) disks[0] = '\0';
    char what[64];
    std::snprintf(what, sizeof what, "mouse driver: %c:MOUSE.COM or %c:MSMOUSE.COM", letter,
                  letter);
    char reason[DIAG_TEXT_SIZE + 64];
    std::snprintf(reason, sizeof reason,
                  "on no disk of %c: and nowhere on %c:; add the mouse driver diskette (a folder "
                  "holding MOUSE.COM) at the end of DOS_DRIVE_%c",
                  letter, target, letter);
    diag_report(what, disks[0] != '\0' ? disks : nullptr, reason);
}

void report_file_failure(const char* what, const char* dos_path, const char* reason) {
    char host[DIAG_TEXT_SIZE];
    diag_host_path(dos_path, host, sizeof host);
    diag_report(what, host, reason);
}

void report_left_out_entries(const char* path) {
    int drive = drive_of(path);
    char names[DIAG_TEXT_SIZE];
    char root[DIAG_TEXT_SIZE];
    int count = dos_left_out_entries(drive, names, sizeof names, root, sizeof root);
    if (count <= 0) return;
    char reason[DIAG_TEXT_SIZE * 2];
    int length = std::snprintf(reason, sizeof reason,
                               "%d %s left out (no DOS name, or one name in several letter "
                               "cases):",
                               count, count == 1 ? "entry" : "entries");
    int listed = 0;
    for (const char* name = names; *name != '\0'; name += std::strlen(name) + 1) {
        char quoted[DIAG_TEXT_SIZE];
        diag_quote(name, quoted, sizeof quoted);
        int put = std::snprintf(reason + length, sizeof reason - static_cast<size_t>(length),
                                "%s %s", listed > 0 ? "," : "", quoted);
        if (put < 0 || length + put >= static_cast<int>(sizeof reason)) break;
        length += put;
        ++listed;
    }
    if (count > listed && length < static_cast<int>(sizeof reason))
        std::snprintf(reason + length, sizeof reason - static_cast<size_t>(length), " and %d more",
                      count - listed);
    char what[24];
    std::snprintf(what, sizeof what, "disk of drive %c", static_cast<char>('A' + drive));
    diag_report(what, root, reason);
}
