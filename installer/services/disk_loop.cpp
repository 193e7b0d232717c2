#include "installer/services/disk_loop.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/keys.h"
#include "common/sizes.h"
#include "installer/services/assertion.h"
#include "installer/services/disk_actions.h"
#include "installer/services/disk_list.h"
#include "installer/services/disk_reports.h"
#include "installer/services/prompt_key.h"
#include "platform/clib/con_io.h"

namespace {

// Where the main sequence's list of update directories is checked.
constexpr char ASSERTION_SOURCE[] = "install";
constexpr int ASSERTION_LINE = 430;

bool is_panel_disk(const char* key_file) { return std::strncmp(key_file, "PANEL.EXE", 9) == 0; }

// The line on standard error beside a wrong-disk prompt.
void report_wrong_disk_of(int number, const char* key_file) {
    char disk_name[32];
    if (is_panel_disk(key_file))
        std::snprintf(disk_name, sizeof disk_name, "Panel Optimization Disk");
    else
        std::snprintf(disk_name, sizeof disk_name, "DISK #%d", number);
    char key_path[DOS_PATH_SIZE];
    std::snprintf(key_path, sizeof key_path, "%s%s", source_drive, key_file);
    report_wrong_disk(disk_name, key_path);
}

// Prompts until the disk whose key file is entry number is in the drive.
void wait_for_disk(int number) {
    const char* key_file = disk_list[number];
    for (;;) {
        if (is_panel_disk(key_file))
            con_printf(
                "\nPlease place Panel Optimization Disk in drive %s and press the space bar ",
                source_drive);
        else
            con_printf("\nPlease place DISK #%d in drive %s and press the space bar ", number,
                       source_drive);
        if (read_prompt_key(false) == KEY_ESC) con_exit(0);
        if (file_exists(source_drive, key_file)) return;
        con_printf("\nThe wrong disk is in Drive %s\n", source_drive);
        report_wrong_disk_of(number, key_file);
    }
}

}  // namespace

void install_all_disks(int new_install, const UpdateEntry* update_list, int update_entries,
                       const char* target_dir, int new_metric) {
    for (int number = 2; number <= disk_count && number < DISK_LIST_ENTRIES; ++number) {
        if (disk_list[number][0] == '\0') continue;
        int16_t kind = disk_kind_of(disk_list[number]);
        con_clear_screen();
        wait_for_disk(number);
        con_clear_screen();
        con_printf("Working...\n");
        for (int i = 0; i < update_entries; ++i) {
            const char* ptr = &update_list[i].unit_letter;
            if (!(*ptr == 'E' || *ptr == 'M'))
                report_assertion("*ptr == 'E' || *ptr == 'M'", ASSERTION_SOURCE, ASSERTION_LINE);
            install_disk_contents(kind, new_install, update_list[i].path, *ptr == 'M' ? 1 : 0);
        }
        if (new_install) install_disk_contents(kind, new_install, target_dir, new_metric);
    }
}
