// dravelin: lists the names stored in the product's catalog files.
#include <new>

#include "apps/standard_options.h"
#include "lister/lister_main.h"
#include "platform/clib/con_io.h"
#include "platform/linux/real_platform.h"

namespace {

const char HELP_TEXT[] =
    "Usage: dravelin [DET|DETAIL|DES|DESIGN [CSV]]\n"
    "       dravelin '?'            the program's own usage text\n"
    "       dravelin --help | --version\n"
    "Lists the short and long names stored in the product's catalog files of the\n"
    "current directory (or of DBDIR) into DRAVELIN.TXT in the current directory,\n"
    "then shows that report in a viewer (Esc closes it).\n"
    "\n"
    "Environment:\n"
    "  DOS_DRIVE_A .. DOS_DRIVE_Z  the host directory of each DOS drive; several\n"
    "                 directories joined by ':' are the disks of a drive with a\n"
    "                 changer (the first one is in the drive at start); a disk\n"
    "                 may be a floppy image or device (read-only), an entry a\n"
    "                 pattern ('/srv/images/disk*.img', in natural order)\n"
    "  DBDIR          the directory to list, as a full DOS path (D:\\QV)\n"
    "  DOS_MOUSE      off, 0, no or false (any case): no mouse\n"
    "Exit status: 0; 255 when DRAVELIN.TXT cannot be created or written, or\n"
    "memory runs out; 1 for a drive mapping problem.\n";

}  // namespace

int main(int argc, char** argv) {
    int answered = answer_standard_option(argc, argv, "dravelin", HELP_TEXT);
    if (answered >= 0) return answered;
    start_real_platform({.name = "dravelin",
                         .installer = false,
                         .motion_request = lister_motion_request(),
                         .out_of_memory_status = LISTER_OUT_OF_MEMORY_STATUS});
    try {
        con_exit(lister_main(argc, argv));
    } catch (const std::bad_alloc&) {  // the platform's own allocations
        exit_out_of_memory();
    }
}
