// The loop over distribution disks 2 to N.
#pragma once

#include "installer/services/install_globals.h"

// Asks for every disk of the list after disk 1 and installs it into each
// directory of update_list, then (with new_install) into target_dir.
void install_all_disks(int new_install, const UpdateEntry* update_list, int update_entries,
                       const char* target_dir, int new_metric);
