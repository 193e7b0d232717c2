#include "installer/services/command_processor.h"

#include <cstdio>
#include <cstring>

#include "batch/batch_run.h"

#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"
#include "platform/clib/drive_state_calls.h"

namespace {

constexpr int DOS_PATH_SIZE = 80;
constexpr int HOST_PATH_SIZE = 4096;

}  // namespace

void run_batch_program(const char* directory, const char* batch_name) {
    const char* comspec = dos_getenv("COMSPEC");
    if (comspec == nullptr || comspec[0] == '\0') {
        // No command processor of the host's: the installer's own runs it.
        batch_run(directory, batch_name, "");
        return;
    }
    char host_directory[HOST_PATH_SIZE];
    if (g_platform->dos->dos_to_host(directory, host_directory, sizeof host_directory) < 0) {
        con_printf("\nBad command or file name\n");
        return;
    }

    // The batch program under the spelling the host gives the copy in the
    // directory; the name as given when there is no such file.
    char host_name[HOST_PATH_SIZE];
    std::snprintf(host_name, sizeof host_name, "%s", batch_name);
    char dos_path[DOS_PATH_SIZE];
    int length = std::snprintf(dos_path, sizeof dos_path, "%s\\%s", directory, batch_name);
    char host_path[HOST_PATH_SIZE];
    if (length > 0 && length < static_cast<int>(sizeof dos_path)) {
        int handle = dos_open(dos_path, dos::OPEN_READ);
        if (handle >= 0) {
            dos_close(handle);
            if (g_platform->dos->dos_to_host(dos_path, host_path, sizeof host_path) >= 0) {
                const char* slash = std::strrchr(host_path, '/');
                std::snprintf(host_name, sizeof host_name, "%s", slash ? slash + 1 : host_path);
            }
        }
    }

    const char* arguments[] = {comspec, "/C", host_name, nullptr};
    con_flush();
    g_platform->console->suspend();
    int status = dos_run_with_drives(comspec, arguments, host_directory);
    g_platform->console->resume();
    g_platform->dos->drop_caches();
    if (status == -1) con_printf("\nBad command or file name\n");
}
