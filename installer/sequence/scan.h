// The walk of the target drive for existing installations of the
// distribution's kind and for the mouse drivers.
#pragma once

#include "installer/sequence/install_state.h"

// Breadth-first over the whole current drive, with the directory queue in
// state->scan_buffer; asks about every qualifying directory and fills
// missing_kinds, update_list, update_count, mouse_driver and the driver paths.
void scan_hard_disk(InstallState* state);
