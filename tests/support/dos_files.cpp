#include "tests/support/dos_files.h"

#include <cstddef>

#include "platform/api/dos_api.h"
#include "platform/clib/dos_calls.h"

std::string read_dos_file(const std::string& dos_path) {
    int handle = dos_open(dos_path.c_str(), dos::OPEN_READ);
    if (handle < 0) return "<error " + std::to_string(handle) + ">";
    std::string bytes;
    char buffer[4096];
    long got;
    while ((got = dos_read(handle, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(got));
    dos_close(handle);
    if (got < 0) return "<error " + std::to_string(got) + ">";
    return bytes;
}
