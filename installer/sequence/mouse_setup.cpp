#include "installer/sequence/mouse_setup.h"

#include <cstdio>
#include <cstring>

#include "common/text.h"
#include "installer/services/disk_list.h"
#include "installer/services/disk_reports.h"
#include "installer/services/file_copy.h"
#include "installer/services/prompt_key.h"
#include "platform/clib/con_io.h"

namespace {

constexpr uint16_t MOUSE_COM = 1;
constexpr uint16_t MSMOUSE_COM = 2;
constexpr uint16_t BOTH_DRIVERS = 3;

int upper_key() { return read_prompt_key(true); }

void choose_between_drivers(InstallState* state) {
    con_printf("\nI have detected 2 different program names that I");
    con_printf("\nrecognize as being mouse drivers. Please pick the one");
    con_printf("\nthat is made for your mouse.\n");
    int key;
    do {
        con_printf("\nPress (1) for MOUSE.COM   (2) for MSMOUSE.COM  (0) if you are Unsure ?");
        key = read_prompt_key(false);
    } while (key != '0' && key != '1' && key != '2');
    con_printf("%c\n", key);
    if (key == '0') {
        con_printf("\nPlease obtain help in this matter before installing..\n");
        con_exit(8);
    }
    state->mouse_driver = static_cast<uint16_t>(key - '0');
    con_printf("\nI strongly recommend that you remove the other mouse driver");
    con_printf("\nfrom your hard disk. One place I found it was %s\n",
               state->mouse_driver == MOUSE_COM ? state->msmouse_com_path : state->mouse_com_path);
}

void confirm_driver_on_disk(InstallState* state) {
    bool msmouse = state->mouse_driver == MSMOUSE_COM;
    const char* path = msmouse ? state->msmouse_com_path : state->mouse_com_path;
    int key;
    do {
        con_printf("\n\nIs %s a good copy of the correct mouse driver? (Y/N)", path);
        key = upper_key();
    } while (key != 'Y' && key != 'N');
    if (key == 'N') {
        con_printf("\n\nPlease remove this bad copy");
        con_printf(" of the mouse driver beforing installing...\n");
        con_exit(8);
    }
    if (std::strcmp(path, msmouse ? "\\MSMOUSE.COM" : "\\MOUSE.COM") != 0) {
        con_printf("\n\n");
        copy_file(path, "\\");
    }
}

// Copies a driver from the mouse diskette; false when the diskette has none.
bool copy_driver_from_diskette(InstallState* state) {
    char source[16];
    if (file_exists(source_drive, "MOUSE.COM")) {
        std::snprintf(source, sizeof source, "%sMOUSE.COM", source_drive);
        copy_file(source, "\\");
        state->mouse_driver = MOUSE_COM;
        return true;
    }
    if (file_exists(source_drive, "MSMOUSE.COM")) {
        std::snprintf(source, sizeof source, "%sMSMOUSE.COM", source_drive);
        copy_file(source, "\\");
        state->mouse_driver = MSMOUSE_COM;
        return true;
    }
    return false;
}

void ask_for_disk_one() {
    const char* lead = "\n\n\n";
    for (;;) {
        con_printf("%s", lead);
        con_printf("\nPlease replace the disk in %s with DISK #1", source_drive);
        con_printf("\nPress <SPACE BAR> when ready");
        while (read_prompt_key(false) != ' ') {
        }
        if (file_exists(source_drive, disk_list[1])) return;
        lead = "\nWRONG DISK!";
    }
}

void copy_driver_from_mouse_diskette(InstallState* state) {
    bool reported = false;  // where the driver was looked for, said once
    for (;;) {
        con_printf("\n\nPlease put the Original Mouse driver diskette in Drive %s", source_drive);
        con_printf("\nthat came with the mouse.\n");
        con_printf("\nPress (1) when ready or (0) to cancel installation ?");
        int key;
        do {
            key = read_prompt_key(false);
        } while (key != '0' && key != '1');
        if (key == '0') {
            con_printf("\nPlease find your Mouse driver disk before installing..");
            con_exit(8);
        }
        con_printf("%c\n\n", key);
        if (copy_driver_from_diskette(state)) break;
        if (!reported) report_no_mouse_driver(source_drive);
        reported = true;
        con_printf("\n\nUnable to locate a mouse driver.");
    }
    ask_for_disk_one();
}

void ask_for_port(InstallState* state) {
    con_printf("\n\n\nPlease specify where the mouse is connected");
    int key;
    do {
        con_printf("\n  (1) COM1  (2) COM2  (3) BUS  (0) UNSURE ?");
        key = read_prompt_key(false);
    } while (key < '0' || key > '3');
    con_printf("%c\n", key);
    if (key == '0') {
        con_printf("\nPlease figure out which Com port to use before running Install.");
        con_printf("\nThere may be a program on your mouse driver diskette that will help.\n");
        con_exit(8);
    }
    state->mouse_port[0] = static_cast<char>(key);
    state->mouse_port[1] = '\0';
}

}  // namespace

bool mouse_setup_needed(const InstallState* state) {
    return state->update_count == 0 && state->missing_kinds != 0;
}

void set_up_mouse(InstallState* state) {
    text::append_bounded(state->mouse_com_path, "\\MOUSE.COM", sizeof state->mouse_com_path);
    text::append_bounded(state->msmouse_com_path, "\\MSMOUSE.COM", sizeof state->msmouse_com_path);
    con_clear_screen();
    con_printf("\n\n*** To use the %s program, a mouse driver that ***", PRODUCT_NAME);
    con_printf("\n*** matches your mouse must be installed. ***\n");

    if (state->mouse_driver == BOTH_DRIVERS) choose_between_drivers(state);
    if (state->mouse_driver == MOUSE_COM || state->mouse_driver == MSMOUSE_COM) {
        confirm_driver_on_disk(state);
    } else {
        copy_driver_from_mouse_diskette(state);
    }
    ask_for_port(state);
}

void build_mouse_line(const InstallState* state, char* line, size_t size) {
    const char* driver = state->mouse_driver == MSMOUSE_COM ? "MSMOUSE.COM" : "MOUSE.COM";
    if (std::strcmp(state->mouse_port, "3") == 0) {
        text::copy_bounded(line, driver, static_cast<int>(size));
    } else {
        std::snprintf(line, size, "%s /%s", driver, state->mouse_port);
    }
}
