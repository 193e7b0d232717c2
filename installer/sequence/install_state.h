// The state the installer's main sequence keeps from start-up to the end of
// the run, and the fixed figures of its checks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/sizes.h"
#include "installer/services/install_globals.h"

constexpr int SCAN_BUFFER_SIZE = 32000;       // the directory queue of the scan
constexpr int SCAN_QUEUE_LIMIT = 31900;       // no directory is queued past this
constexpr uint64_t MEMORY_REQUIRED = 350000;  // free memory left after both buffers
constexpr int32_t SPACE_REQUIRED = 3000000;   // free space on the target drive

// A driver's directory (a scanned path, DOS_PATH_SIZE bytes at most)
// completed with "\MSMOUSE.COM".
constexpr int DRIVER_PATH_SIZE = DOS_PATH_SIZE + 12;
constexpr int EDITION_KEY_SIZE = 12;  // "\QVALL.PAR"
constexpr int TARGET_DIR_SIZE = 12;   // "\" and a name of 8, or "\QVFRAME"
constexpr int BATCH_NAME_SIZE = 20;   // "\QVFRAME.BAT"
constexpr int EDITION_WORD_SIZE = 8;  // "DESIGN", "FRAME", "EURO"
constexpr int MOUSE_PORT_SIZE = 2;    // one digit
constexpr int MOUSE_LINE_SIZE = 16;   // "MSMOUSE.COM /2"

// Every directory the scan visits is asked about at most once, and the queue
// holds at most one path of three bytes ("\X" and its terminator) for every
// three bytes of the buffer, plus the root. The list takes room as
// directories are chosen, UPDATE_LIST_STEP entries at a time.
constexpr int UPDATE_LIST_CAPACITY = SCAN_BUFFER_SIZE / 3 + 1;
constexpr int UPDATE_LIST_STEP = 16;

enum DistributionEdition : int16_t {
    DIST_NONE = 0,
    DIST_DESIGN = 1,
    DIST_ALL = 2,
    DIST_QV = 3,
};

struct InstallState {
    char current_drive;  // letter of the target drive
    DistributionEdition edition;
    char edition_key_name[EDITION_KEY_SIZE];  // "\DESIGN.PAR"
    int32_t free_space;                       // bytes, less one cluster
    uint16_t product_kind;
    char* scan_buffer;  // SCAN_BUFFER_SIZE bytes
    uint16_t missing_kinds;
    UpdateEntry* update_list;  // room for update_room entries (from the heap)
    int16_t update_room;
    int16_t update_entries;  // entries now in update_list
    int16_t update_count;    // directories chosen during the scan
    // The first directory chosen during the scan; kept when the list is
    // emptied for a directory of another name.
    char first_update_dir[DOS_PATH_SIZE];
    uint16_t mouse_driver;  // bit 1 MOUSE.COM, bit 2 MSMOUSE.COM
    char mouse_com_path[DRIVER_PATH_SIZE];
    char msmouse_com_path[DRIVER_PATH_SIZE];
    char mouse_port[MOUSE_PORT_SIZE];
    char edition_word[EDITION_WORD_SIZE];
    char target_dir[TARGET_DIR_SIZE];
    char batch_name[BATCH_NAME_SIZE];
    int16_t new_install;
    int16_t new_metric;
};

// The heap the installer needs at the most: the copy buffer, the scan buffer
// and the update list at its capacity three times over (while the list
// grows, its old room and its new room are held together, and the rooms it
// gave back earlier lie in pieces too small for the next one), with room
// for the heap's own headers (within INSTALLER_HEAP_BYTES of
// installer_main.h, the heap the installer is started with).
constexpr size_t INSTALLER_HEAP_NEED =
    COPY_CHUNK + SCAN_BUFFER_SIZE + 3 * UPDATE_LIST_CAPACITY * sizeof(UpdateEntry) + 4096;

// Empty texts, counts 0, no buffer, no update list.
void init_install_state(InstallState* state);
// Appends a directory chosen for update (its path cut to fit); 1, or 0 when
// the list is full (UPDATE_LIST_CAPACITY) or cannot grow for want of memory
// (then *out_of_memory is set).
int add_update_entry(InstallState* state, const char* path, char unit_letter, bool* out_of_memory);
// Gives back the update list and the scan buffer (to the heap, as they
// were taken).
void release_install_state(InstallState* state);
