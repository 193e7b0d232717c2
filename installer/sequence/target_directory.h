// The choice of the target directory: default names, the free-space test,
// the plan screen and the user's consent.
#pragma once

#include "installer/sequence/install_state.h"

// The default names of a new installation for the edition and kind; a
// nameless default (the bare base) plans no new directory.
void set_default_names(InstallState* state);

// Runs the whole stage; returns when the user accepted, ends the program
// with status 16 (no room) or 4 (given up) otherwise.
void choose_target_directory(InstallState* state);
