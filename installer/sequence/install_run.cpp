/*
 * Carries out the installation from the choices already held in the state. Disk 1 goes into each
 * listed update directory first, then into a new target directory if any kind is missing. One last
 * call gets the update list and the target together, so new_install and new_metric must be settled
 * before it.
 */
#include "installer/sequence/install_run.h"

#include "installer/sequence/mouse_setup.h"
#include "installer/services/assertion.h"
#include "installer/services/disk_actions.h"
#include "installer/services/disk_list.h"
#include "installer/services/disk_loop.h"
#include "installer/services/launch_batch.h"
#include "installer/services/prompts.h"
#include "platform/clib/con_io.h"

namespace {

// Where the unit check of an update entry reports itself.
constexpr char ASSERTION_SOURCE[] = "install";
constexpr int ASSERTION_LINE = 1002;

void warn_about_backup(const InstallState* state) {
    // Asks only if the scan chose a directory and the first one chosen holds LTD1.OVL; declining
    // exits before anything is installed.
    if (state->update_count <= 0 || !file_exists(state->first_update_dir, "LTD1.OVL")) return;
    con_clear_screen();
    con_printf("                       ***WARNING***\n");
    con_printf("We recommend that all parameters, jobs, and libraries be backed up \n");
    con_printf("before installing this update!!\n\n");
    if (ask_no_yes("Proceed with installation") == 0) con_exit(0);
}

void install_disk_one_into_updates(const InstallState* state) {
    for (int i = 0; i < state->update_entries; ++i) {
        const UpdateEntry& entry = state->update_list[i];
        // The unit letter becomes the last argument: 'M' gives 1 and 'E' gives 0.
        const char* ptr = &entry.unit_letter;
        if (!(*ptr == 'E' || *ptr == 'M'))
            report_assertion("*ptr == 'E' || *ptr == 'M'", ASSERTION_SOURCE, ASSERTION_LINE);
        install_disk_contents(DISK_KIND_FIRST, 0, entry.path, *ptr == 'M' ? 1 : 0);
    }
}

}  // namespace

void run_installation(InstallState* state) {
    warn_about_backup(state);
    con_clear_screen();
    con_printf("Working...\n");

    install_disk_one_into_updates(state);

    char mouse_line[MOUSE_LINE_SIZE];
    build_mouse_line(state, mouse_line, sizeof mouse_line);

    if (state->missing_kinds != 0) {
        state->new_install = 1;
        state->new_metric = ask_inch_or_metric(state->target_dir, 1) == 1 ? 1 : 0;
        write_launch_batch(state->batch_name, mouse_line, state->target_dir);
        install_disk_contents(DISK_KIND_FIRST, 1, state->target_dir, state->new_metric);
    }

    // With no kind missing, both flags arrive here as the caller left them, 0 after
    // init_install_state unless set since.
    install_all_disks(state->new_install, state->update_list, state->update_entries,
                      state->target_dir, state->new_metric);

    con_printf("\n\nFinished... PLEASE READ THE MANUAL\n");
    con_exit(0);
}
