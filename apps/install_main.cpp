// quorvel-install, the installer on the host: --help and --version, no
// other arguments (so that a mistaken call never starts an installation),
// the real platform, and the program's own path as the platform's start
// gives it (in DOS form when the executable lies on a mapped drive), so that
// the drive it was started from becomes the source drive.
#include <new>

#include "apps/standard_options.h"
#include "installer/sequence/installer_main.h"
#include "platform/linux/real_platform.h"

namespace {

const char HELP_TEXT[] =
    "Usage: quorvel-install\n"
    "       quorvel-install --help | --version\n"
    "Installs the Quorvel product from its numbered distribution disks onto the\n"
    "current drive, asking its questions on the console (keys may be piped in).\n"
    "The drive the program lies on is the source drive (A: when it lies on no\n"
    "mapped drive). It takes no arguments.\n"
    "\n"
    "Environment:\n"
    "  DOS_DRIVE_A .. DOS_DRIVE_Z  the host directory of each DOS drive; several\n"
    "                 directories joined by ':' are the disks of a drive with a\n"
    "                 changer, so disk1:disk2:...:mouse installs a set in one run;\n"
    "                 a disk may be a floppy image or device, an entry a pattern\n"
    "                 ('/srv/images/disk*.img', in natural order)\n"
    "  DOS_MOUSE      off, 0, no or false (any case): no mouse\n"
    "  COMSPEC        the command processor that runs the disks' batch programs\n"
    "                 (unset: the installer runs them itself)\n"
    "Exit statuses: see quorvel-install(1); 64 for an argument.\n";

}  // namespace

int main(int argc, char** argv) {
    int answered = answer_standard_option(argc, argv, "quorvel-install", HELP_TEXT);
    if (answered >= 0) return answered;
    if (argc > 1) {
        show_no_arguments_usage("quorvel-install", argv[1]);
        return USAGE_STATUS;
    }
    char* arguments[] = {
        start_real_platform({.name = "quorvel-install",
                             .installer = true,
                             .motion_request = nullptr,
                             .out_of_memory_status = INSTALLER_OUT_OF_MEMORY_STATUS,
                             .heap_bytes = INSTALLER_HEAP_BYTES}),
        nullptr};
    try {
        return installer_main(1, arguments);
    } catch (const std::bad_alloc&) {  // the platform's own allocations
        exit_out_of_memory();
    }
}
