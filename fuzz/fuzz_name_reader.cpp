// Feeds arbitrary file bytes to the name reader: it must neither crash, nor
// hang, nor read outside a buffer, and always leave terminated names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "datafile/name_reader.h"
#include "platform/api/platform.h"
#include "platform/clib/dos_stdio.h"
#include "tests/support/memory_file_dos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static dos::MemoryFileDos dos;
    static Platform platform;
    platform.dos = &dos;
    g_platform = &platform;

    dos.add_file("C:\\INPUT.DAT", std::string(reinterpret_cast<const char*>(data), size));
    DosFile* file = dos_fopen("C:\\INPUT.DAT", "rb");
    if (!file) std::abort();
    NameRecord record;
    int result = read_name_record(file, &record);
    dos_fclose(file);
    if (result != 1 && result != -1) std::abort();
    if (strnlen(record.short_name, sizeof record.short_name) >= sizeof record.short_name)
        std::abort();
    if (strnlen(record.long_name, sizeof record.long_name) >= sizeof record.long_name) std::abort();
    // The reader closed the file and asked for nothing but reads and seeks.
    if (!dos.all_closed() || dos.refused_calls() != 0) std::abort();
    return 0;
}
