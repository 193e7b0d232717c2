// The installer program: start-up, scan, mouse set-up, target directory and
// the installation run, in that order.
#pragma once

#include <cstddef>

// argv[0] is the installer's own path in DOS form ("" or null when it lies
// on no mapped drive): its drive is the source drive. Ends the program
// through the console's exit; the result is the exit status should the run
// ever come back.
int installer_main(int argc, char** argv);

// The exit status when memory runs out (as when too little is free).
constexpr int INSTALLER_OUT_OF_MEMORY_STATUS = 6;
// The heap the installer is to be started with: its buffers and its update
// list come from it.
constexpr size_t INSTALLER_HEAP_BYTES = 3 * 1024 * 1024;
