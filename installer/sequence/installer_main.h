// The installer program: start-up, scan, mouse set-up, target directory and
// the installation run, in that order.
#pragma once

// argv[0] is the installer's own path, in DOS form when it lies on a mapped
// drive. Ends the program through the console's exit; the result is the
// exit status should the run ever come back.
int installer_main(int argc, char** argv);
