#include "installer/services/command_processor.h"

#include <cstdio>
#include <cstring>

#include "batch/batch_run.h"
#include "common/sizes.h"
#include "common/text.h"
#include "installer/services/disk_list.h"
#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"
#include "platform/clib/drive_state_calls.h"

namespace {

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
    if (dos_to_host(directory, host_directory, sizeof host_directory) < 0) {
        con_printf("\nBad command or file name\n");
        return;
    }

    // The batch program under the spelling the host gives the copy in the
    // directory; the name as given when there is no such file.
    char host_name[HOST_PATH_SIZE];
    text::copy_bounded(host_name, batch_name, sizeof host_name);
    char dos_path[DOS_PATH_SIZE];
    int length = std::snprintf(dos_path, sizeof dos_path, "%s\\%s", directory, batch_name);
    char host_path[HOST_PATH_SIZE];
    if (length > 0 && length < static_cast<int>(sizeof dos_path) &&
        file_exists(directory, batch_name) &&
        dos_to_host(dos_path, host_path, sizeof host_path) >= 0) {
        const char* slash = std::strrchr(host_path, '/');
        text::copy_bounded(host_name, slash ? slash + 1 : host_path, sizeof host_name);
    }

    const char* arguments[] = {comspec, "/C", host_name, nullptr};
    con_flush();
    con_suspend();
    int status = dos_run_with_drives(comspec, arguments, host_directory);
    con_resume();
    dos_drop_caches();
    if (status == -1) con_printf("\nBad command or file name\n");
}
