// quorvel-install, the installer on the host: --help and --version, no
// other arguments (so that a mistaken call never starts an installation),
// the real platform, and the program's own path in DOS form when the
// executable lies on a mapped drive, so that the drive it was started from
// becomes the source drive.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "apps/standard_options.h"
#include "installer/sequence/installer_main.h"
#include "platform/clib/dos_calls.h"
#include "platform/linux/real_platform.h"

extern char** environ;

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

// The executable's real host path, or false when the host cannot tell.
bool executable_path(char* path, size_t size) {
    ssize_t length = readlink("/proc/self/exe", path, size - 1);
    if (length <= 0) return false;
    path[length] = '\0';
    return true;
}

// The installer with the program's own path in DOS form as its argument.
int run_installer(int argc, char** argv) {
    char host_path[PATH_MAX];
    char dos_path[dos::PATH_TEXT_SIZE];
    char* arguments[2] = {argc > 0 ? argv[0] : nullptr, nullptr};
    if (executable_path(host_path, sizeof host_path) &&
        host_to_dos(host_path, dos_path, sizeof dos_path) >= 0)
        arguments[0] = dos_path;
    return installer_main(1, arguments);
}

}  // namespace

int main(int argc, char** argv) {
    int answered = answer_standard_option(argc, argv, "quorvel-install", HELP_TEXT, environ);
    if (answered >= 0) return answered;
    if (argc > 1) {
        show_no_arguments_usage("quorvel-install", argv[1]);
        return USAGE_STATUS;
    }
    start_real_platform("quorvel-install", true);
    try {
        return run_installer(argc, argv);
    } catch (const std::bad_alloc&) {  // the platform's own allocations
        exit_out_of_memory(true);
    }
}
