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
#include "platform/clib/scratch_calls.h"

namespace {

constexpr int HOST_PATH_SIZE = 4096;

}  // namespace

namespace {

// The host's side of a batch program's run; in the platform's scratch room,
// host paths being far longer than DOS ones.
struct HostNames {
    char directory[HOST_PATH_SIZE];
    char name[HOST_PATH_SIZE];
    char path[HOST_PATH_SIZE];
};

// The batch program under the spelling the host gives the copy in the
// directory; the name as given when there is no such file.
void host_batch_name(const char* directory, const char* batch_name, HostNames* host) {
    text::copy_bounded(host->name, batch_name, sizeof host->name);
    char dos_path[DOS_PATH_SIZE];
    int length = std::snprintf(dos_path, sizeof dos_path, "%s\\%s", directory, batch_name);
    if (length > 0 && length < static_cast<int>(sizeof dos_path) &&
        file_exists(directory, batch_name) &&
        dos_to_host(dos_path, host->path, sizeof host->path) >= 0) {
        const char* slash = std::strrchr(host->path, '/');
        text::copy_bounded(host->name, slash ? slash + 1 : host->path, sizeof host->name);
    }
}

}  // namespace

void run_batch_program(const char* directory, const char* batch_name) {
    const char* comspec = dos_getenv("COMSPEC");
    if (comspec == nullptr || comspec[0] == '\0') {
        // No command processor of the host's: the installer's own runs it.
        batch_run(directory, batch_name, "");
        return;
    }
    auto* host = static_cast<HostNames*>(scratch_take(sizeof(HostNames)));
    if (host == nullptr || dos_to_host(directory, host->directory, sizeof host->directory) < 0) {
        scratch_give_back(host);
        con_printf("\nBad command or file name\n");
        return;
    }
    host_batch_name(directory, batch_name, host);

    const char* arguments[] = {comspec, "/C", host->name, nullptr};
    con_flush();
    con_suspend();
    int status = dos_run_with_drives(comspec, arguments, host->directory);
    con_resume();
    dos_drop_caches();
    scratch_give_back(host);
    if (status == -1) con_printf("\nBad command or file name\n");
}
