// The installation run: backup warning, disk 1 into every target, the new
// directory with its launch batch file, the later disks, and the finish.
#pragma once

#include "installer/sequence/install_state.h"

// Ends the program: status 0 after the finishing message (or after NO at the
// backup warning); the services end it on their own failures.
[[noreturn]] void run_installation(InstallState* state);
