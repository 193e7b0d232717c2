#include "installer/services/install_globals.h"

#include <cstring>

char source_drive[3] = "A:";
char disk_list[DISK_LIST_ENTRIES][DISK_ENTRY_SIZE] = {};
int16_t disk_count = 0;
int16_t is_design_edition = 0;
int16_t is_qv_edition = 0;
char* copy_buffer = nullptr;
const char PRODUCT_NAME[] = "Quorvel";

void reset_install_globals() {
    std::memcpy(source_drive, "A:", sizeof source_drive);
    std::memset(disk_list, 0, sizeof disk_list);
    disk_count = 0;
    is_design_edition = 0;
    is_qv_edition = 0;
    copy_buffer = nullptr;
}
