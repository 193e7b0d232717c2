#include "installer/sequence/startup.h"

#include <cstdio>
#include <cstring>

#include "common/sizes.h"
#include "common/text.h"
#include "installer/services/disk_list.h"
#include "installer/services/disk_reports.h"
#include "installer/services/probes.h"
#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"
#include "platform/clib/heap_calls.h"
#include "platform/clib/host_calls.h"

namespace {

const char COPYRIGHT_LINE[] = "Copyright (C) 2026 the Quorvel tools authors";
const char VERSION_LINE[] = "Version 1.0 for Linux";

struct EditionName {
    const char* key_file;
    DistributionEdition edition;
    int16_t design;
    int16_t qv;
};

const EditionName EDITIONS[] = {
    {"DESIGN.PAR", DIST_DESIGN, 1, 0},
    {"ALL.PAR", DIST_ALL, 0, 0},
    {"QVALL.PAR", DIST_QV, 0, 1},
};

[[noreturn]] void hard_disk_advice() {
    con_printf("\n\n%s requires a HARD DISK!!", PRODUCT_NAME);
    con_printf("\n\nTo install onto drive C: from drive A: type the following two commands:");
    con_printf("\nC:<Enter>");
    con_printf("\nA:INSTALL<Enter>\n");
    con_exit(0);
}

[[noreturn]] void disk_one_advice() {
    con_printf("\n\n\nDISK #1 is not in drive %s", source_drive);
    con_printf("\nPlease place it in drive %s before typing %sINSTALL and pressing\n", source_drive,
               source_drive);
    con_printf("the return key.\n");
    con_exit(2);
}

[[noreturn]] void corrupted_files() {
    con_printf("\n\n Error!  Installation Files are corrupted\n");
    con_exit(3);
}

void select_edition(InstallState* state) {
    for (const EditionName& name : EDITIONS) {
        if (std::strcmp(disk_list[1], name.key_file) == 0) {
            state->edition = name.edition;
            std::snprintf(state->edition_key_name, sizeof state->edition_key_name, "\\%s",
                          name.key_file);
            is_design_edition = name.design;
            is_qv_edition = name.qv;
            return;
        }
    }
    char path[DOS_PATH_SIZE];
    std::snprintf(path, sizeof path, "%sDISKLIST", source_drive);
    char reason[128];
    std::snprintf(reason, sizeof reason,
                  "its first line %s names no edition (DESIGN.PAR, ALL.PAR or QVALL.PAR)",
                  disk_list[1]);
    report_disk_list_problem(path, reason);
    con_exit(2);
}

void allocate_buffers(InstallState* state) {
    copy_buffer = static_cast<char*>(heap_allocate(COPY_CHUNK));
    state->scan_buffer = static_cast<char*>(heap_allocate(SCAN_BUFFER_SIZE));
    if (copy_buffer == nullptr || state->scan_buffer == nullptr) memory_advice();
    if (host_available_memory() < MEMORY_REQUIRED) memory_advice();
}

void read_distribution_kind(InstallState* state) {
    char probe_name[16];
    std::snprintf(probe_name, sizeof probe_name, "%s%sALL.PAR", source_drive,
                  state->edition == DIST_QV ? "QV" : "");
    state->product_kind = read_product_kind(probe_name);
    if ((state->product_kind & KIND_BOTH) != state->product_kind) corrupted_files();
    ask_panel_optimization();
}

}  // namespace

[[noreturn]] void memory_advice() {
    con_printf("\n           ***  YOU NEED MORE FREE MEMORY!!  ***\n");
    con_printf("\n1. Make sure you have 640k DOS memory installed (run CHKDSK).");
    con_printf("\n2. Check CONFIG.SYS and AUTOEXEC.BAT.");
    con_printf("\n3. Make sure you are not using a RAMDISK that uses DOS memory.");
    con_printf("\n4. Make sure you are not using some sort of Menu");
    con_printf("\n   or Disk Manager program that stays in memory.");
    con_printf("\n5. Make sure you are not running any memory resident");
    con_printf("\n   programs like SideKick.");
    con_printf("\n6. Reduce the number of buffers if necessary");
    con_printf("\n   (BUFFERS = statement in CONFIG.SYS)\n");
    con_printf("\nWARNING: The detailer programs may crash if not enough memory is");
    con_printf("\navailable for the programs to load.\n");
    con_exit(6);
}

char source_drive_letter(const char* program_path) {
    if (program_path == nullptr || program_path[0] == '\0' || program_path[1] != ':') return 'A';
    return static_cast<char>(text::ascii_upper(program_path[0]));
}

int32_t free_space_less_one_cluster(const dos::FreeSpace& space) {
    int64_t clusters = static_cast<int64_t>(space.available_clusters) - 1;
    int64_t bytes = clusters * space.bytes_per_sector * space.sectors_per_cluster;
    return static_cast<int32_t>(bytes);
}

void set_verify_on() { dos_set_verify(true); }

void start_up(InstallState* state, const char* program_path) {
    init_install_state(state);
    reset_install_globals();

    source_drive[0] = source_drive_letter(program_path);
    source_drive[1] = ':';
    source_drive[2] = '\0';

    if (load_disk_list() == 0) con_exit(2);
    select_edition(state);

    con_printf("\n\n%s installation program\n%s\n%s", PRODUCT_NAME, COPYRIGHT_LINE, VERSION_LINE);
    set_verify_on();
    dos_chdir("\\");

    state->current_drive = static_cast<char>('A' + dos_get_drive());
    if (state->current_drive == 'A' || state->current_drive == 'B') hard_disk_advice();

    allocate_buffers(state);

    // A failed query leaves no free cluster, so the space test refuses.
    dos::FreeSpace space{};
    if (dos_free_space(-1, &space) < 0) space = dos::FreeSpace{};
    state->free_space = free_space_less_one_cluster(space);

    if (!file_exists(source_drive, disk_list[1])) disk_one_advice();

    if (state->edition == DIST_DESIGN) {
        state->product_kind = KIND_BOTH;
    } else {
        read_distribution_kind(state);
    }
}
