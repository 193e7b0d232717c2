// The mouse driver set-up of a new installation: which driver, a copy of it
// in the root directory of the target drive, and the port of the mouse.
#pragma once

#include <cstddef>

#include "installer/sequence/install_state.h"

// Whether the set-up runs: no existing directory chosen and a new one to make.
bool mouse_setup_needed(const InstallState* state);

// Settles mouse_driver (1 or 2) and mouse_port; ends the program with status
// 8 when the user gives up.
void set_up_mouse(InstallState* state);

// The driver command of the launch batch file: "MOUSE.COM /1",
// "MSMOUSE.COM /2", or the driver alone for a bus mouse.
void build_mouse_line(const InstallState* state, char* line, size_t size);
