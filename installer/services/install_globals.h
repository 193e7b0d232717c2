// The installer globals: set at start-up by the main sequence, read by the
// disk, copy, prompt and probe services.
#pragma once

#include <cstdint>

#include "common/sizes.h"

constexpr int DISK_LIST_ENTRIES = 12;  // entry 0 unused, 1 .. 11 usable
constexpr int DISK_ENTRY_SIZE = 16;
constexpr int COPY_CHUNK = 32000;

extern char source_drive[3];
extern char disk_list[DISK_LIST_ENTRIES][DISK_ENTRY_SIZE];
extern int16_t disk_count;
extern int16_t is_design_edition;
extern int16_t is_qv_edition;
extern char* copy_buffer;  // COPY_CHUNK bytes, allocated at start-up
extern const char PRODUCT_NAME[];

// An existing installation chosen for update.
struct UpdateEntry {
    char path[DOS_PATH_SIZE];  // from the root of the target drive, e.g. "\DESIGN"
    char unit_letter;          // 'E' inch, 'M' metric
};

// Product variants a parameter file is made for.
constexpr uint16_t KIND_FRAME = 8;
constexpr uint16_t KIND_EURO = 16;
constexpr uint16_t KIND_BOTH = 24;

// Puts the globals above back at their first values (the source drive A:,
// no disks, no edition, no copy buffer; a buffer held is not freed). The
// installer does this at its start; tests before each case.
void reset_install_globals();
