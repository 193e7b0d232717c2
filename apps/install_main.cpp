// The installer program on the host: the real platform, and the program's
// own path in DOS form when the executable lies on a mapped drive, so that
// the drive it was started from becomes the source drive.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "installer/sequence/installer_main.h"
#include "platform/clib/dos_calls.h"
#include "platform/linux/real_platform.h"

namespace {

// The executable's real host path, or false when the host cannot tell.
bool executable_path(char* path, size_t size) {
    ssize_t length = readlink("/proc/self/exe", path, size - 1);
    if (length <= 0) return false;
    path[length] = '\0';
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    start_real_platform(true);

    char host_path[PATH_MAX];
    char dos_path[dos::PATH_TEXT_SIZE];
    char* arguments[2] = {argc > 0 ? argv[0] : nullptr, nullptr};
    if (executable_path(host_path, sizeof host_path) &&
        host_to_dos(host_path, dos_path, sizeof dos_path) >= 0)
        arguments[0] = dos_path;
    return installer_main(1, arguments);
}
