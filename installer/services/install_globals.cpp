#include "installer/services/install_globals.h"

char source_drive[3] = "A:";
char disk_list[DISK_LIST_ENTRIES][DISK_ENTRY_SIZE] = {};
int16_t disk_count = 0;
int16_t is_design_edition = 0;
int16_t is_qv_edition = 0;
char* copy_buffer = nullptr;
const char PRODUCT_NAME[] = "Quorvel";
