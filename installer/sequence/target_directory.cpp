#include "installer/sequence/target_directory.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/keys.h"
#include "common/text.h"
#include "installer/services/mouse_line.h"
#include "installer/services/prompt_key.h"
#include "installer/services/prompts.h"
#include "platform/clib/con_io.h"

namespace {

[[noreturn]] void give_up() {
    con_printf("\n\nSorry I couldn't help you\n");
    con_exit(4);
}

// Shows what the run will do; false when nothing is planned.
bool show_plan(const InstallState* state) {
    con_clear_screen();
    con_printf("This program will install %s to drive %c:\n\n", PRODUCT_NAME, state->current_drive);
    if (state->update_count > 0) {
        con_printf("%d existing %s %s subdirector%s will be updated.\n", state->update_count,
                   state->edition_word, PRODUCT_NAME, state->update_count == 1 ? "y" : "ies");
    }
    if (state->missing_kinds != 0) {
        con_printf("A %c:%s\\ subdirectory", state->current_drive, state->target_dir);
        con_printf(" will be created.");
    }
    if (state->update_count <= 0 && state->missing_kinds == 0) return false;
    con_printf("\n\nPress the 'Y' key if this is acceptable: ");
    con_printf("\nPress the 'N' key to install to a different directory: ");
    con_printf("\nPress the <Esc> key to cancel: ?");
    return true;
}

int read_plan_choice() {
    for (;;) {
        int key = read_prompt_key(true);
        if (key == 'Y' || key == 'N' || key == KEY_ESC) return key;
    }
}

void make_new_directory(InstallState* state) {
    con_printf("\nPlease enter the new directory name to install to");
    con_printf("\nIt will also be used as the batch filename");
    con_printf("\nDirectory name? ");
    char name[9];
    read_directory_name(name);
    if (name[0] == '\0') give_up();

    // An earlier launch batch file of the edition lends its mouse line.
    if (state->mouse_port[0] == '\0')
        state->mouse_driver =
            static_cast<uint16_t>(read_mouse_switch(state->batch_name, state->mouse_port));

    std::snprintf(state->target_dir, sizeof state->target_dir, "\\%s", name);
    std::snprintf(state->batch_name, sizeof state->batch_name, "%s.BAT", state->target_dir);
    state->missing_kinds = state->product_kind;
    state->update_entries = 0;

    con_printf("\n\nAre you sure you want to create/update %c:%s (Y/N)?", state->current_drive,
               state->target_dir);
    int key = read_prompt_key(false);
    con_printf("%c\n", key);
    if (key != 'Y' && key != 'y') give_up();
}

}  // namespace

void set_default_names(InstallState* state) {
    state->edition_word[0] = '\0';
    if (state->edition == DIST_DESIGN) {
        text::copy_bounded(state->edition_word, "DESIGN", sizeof state->edition_word);
        text::copy_bounded(state->target_dir, "\\DESIGN", sizeof state->target_dir);
        text::copy_bounded(state->batch_name, "\\DESIGN.BAT", sizeof state->batch_name);
        return;
    }
    const char* base = state->edition == DIST_QV ? "\\QV" : "\\";
    const char* word = "";
    if (state->product_kind == KIND_FRAME) word = "FRAME";
    if (state->product_kind == KIND_EURO) word = "EURO";
    text::copy_bounded(state->edition_word, word, sizeof state->edition_word);
    std::snprintf(state->target_dir, sizeof state->target_dir, "%s%s", base, word);
    if (word[0] == '\0') {
        text::copy_bounded(state->batch_name, base, sizeof state->batch_name);
        // A bare base names no directory of its own (the root, or \QV for
        // every variant): it is never created or given a batch file.
        state->missing_kinds = 0;
    } else {
        std::snprintf(state->batch_name, sizeof state->batch_name, "%s%s.BAT", base, word);
    }
}

void choose_target_directory(InstallState* state) {
    set_default_names(state);

    if (state->free_space < SPACE_REQUIRED) {
        con_printf("\n\n\n INSUFFICIENT DISK SPACE\nPlease make more room and try again\n");
        con_exit(16);
    }

    if (show_plan(state)) {
        int choice = read_plan_choice();
        if (choice == KEY_ESC) give_up();
        con_printf("%c\n", choice);
        if (choice == 'Y') return;
    }
    make_new_directory(state);
}
