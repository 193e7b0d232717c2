#include "installer/services/disk_list.h"

#include <cstdio>
#include <cstring>

#include "common/sizes.h"
#include "common/text.h"
#include "installer/services/disk_reports.h"
#include "installer/services/file_copy.h"
#include "installer/services/install_globals.h"
#include "installer/services/prompt_key.h"
#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"
#include "platform/clib/dos_stdio.h"

namespace {

// Room for a line read from DISKLIST: a fitting name and its line end, and
// enough beyond to tell a name that is too long.
constexpr int LINE_SIZE = 80;

[[noreturn]] void reject_disk_list(DosFile* file) {
    dos_fclose(file);
    con_printf("\n\n Error!  Installation Files are corrupted\n");
    con_exit(3);
}

}  // namespace

int16_t load_disk_list() {
    char path[DOS_PATH_SIZE];
    std::snprintf(path, sizeof path, "%sDISKLIST", source_drive);
    DosFile* file = dos_fopen(path, "r");
    if (file == nullptr) {
        report_missing_disk_list(path);
        return 0;
    }

    char line[LINE_SIZE];
    while (dos_fgets(line, sizeof line, file) != nullptr) {
        size_t length = std::strlen(line);
        if (length > 0 && line[length - 1] == '\n') line[--length] = '\0';
        if (disk_count + 1 >= DISK_LIST_ENTRIES || length > DISK_NAME_MAX) reject_disk_list(file);
        ++disk_count;
        text::copy_bounded(disk_list[disk_count], line, DISK_ENTRY_SIZE);
    }
    dos_fclose(file);
    if (disk_count == 0) report_disk_list_problem(path, "names no disk");
    return disk_count;
}

void ask_panel_optimization() {
    con_clear_screen();
    con_printf("\n\n Do you have the PANEL OPTIMIZATION program?  (Y/N)");
    int key;
    do {
        key = read_prompt_key(true);
    } while (key != 'Y' && key != 'N');
    if (key == 'N' && disk_count > 0) disk_list[disk_count][0] = '\0';
    con_clear_screen();
}

int file_exists(const char* directory, const char* name) {
    char path[DOS_PATH_SIZE];
    bool whole = (name[0] != '\0' && name[1] == ':') || text::is_separator(name[0]);
    const char* separator = whole ? "" : "\\";
    int length = std::snprintf(path, sizeof path, "%s%s%s", directory, separator, name);
    if (length < 0 || length >= static_cast<int>(sizeof path)) return 0;
    int handle = dos_open(path, dos::OPEN_READ);
    if (handle >= 0) {
        dos_close(handle);
        return 1;
    }
    // A file that cannot be read for an I/O error is no absent one: the
    // answer would decide what is overwritten.
    if (is_read_error(handle)) stop_on_read_error("cannot read", path, handle);
    return 0;
}

int16_t disk_kind_of(const char* key_file) {
    if (std::strcmp(key_file, "GRAIN1.BIT") == 0) return DISK_KIND_GRAPHICS;
    if (std::strcmp(key_file, "C2IR.VEC") == 0) return DISK_KIND_OBJECTS;
    return DISK_KIND_PLAIN;
}
