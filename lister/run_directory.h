// The run directory: entering the one named by DBDIR, and keeping the
// current drive and directory to come back to.
#pragma once

#include <cstdint>

#include "common/sizes.h"

struct SavedDirectory {
    int16_t drive = 0;              // 0 = A, 1 = B, ...
    char path[DOS_PATH_SIZE] = {};  // "C:\QV", as the system gives it
};

// 1, or -1 when the directory named by DBDIR cannot be entered.
int enter_run_directory();
// The same steps once more, from inside the run directory, as the edition's
// detection takes them. Its result is ignored there, and a value that is
// not a full path (D:QV) names another directory from inside the first, so
// a failure here says nothing on standard error: the directory was entered.
int reenter_run_directory();
int save_directory(SavedDirectory* saved);
int restore_directory(const SavedDirectory* saved);
