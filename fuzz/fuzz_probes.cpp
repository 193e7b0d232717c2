// Fuzz target: the product-kind probe and the LSYSTEM.DAT probe on
// arbitrary bytes. The bytes are served as the files of an in-memory
// drive; every probe must give one of its named results, open its file
// once, close what it opened, ask the drive for nothing else, and neither
// crash nor hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "datafile/tagged_format.h"
#include "installer/services/install_globals.h"
#include "installer/services/probes.h"
#include "platform/api/platform.h"
#include "tests/support/memory_file_dos.h"

namespace {

// A drive holding "P.PAR" and "\LSYSTEM.DAT", both with the fuzzer's bytes.
// Each probe gets a fresh one, so that its counts are the probe's own.
struct ProbeDrive {
    dos::MemoryFileDos dos;
    Platform platform;
};

// The probe opened its file once, closed it and asked for nothing else.
void check_probe_drive(const ProbeDrive& drive) {
    if (!drive.dos.all_closed() || drive.dos.opens() != 1 || drive.dos.refused_calls() != 0)
        std::abort();
}

void load(ProbeDrive* drive, const std::string& bytes) {
    drive->dos.add_file("P.PAR", bytes);
    drive->dos.add_file("\\LSYSTEM.DAT", bytes);
    drive->platform.dos = &drive->dos;
    g_platform = &drive->platform;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);

    ProbeDrive kind_drive;
    load(&kind_drive, bytes);
    uint16_t kind = read_product_kind("P.PAR");
    check_probe_drive(kind_drive);
    // The file opened, so 255 can only be a stored kind word: a tag, a
    // record header and 42 bytes of the first element at the least.
    constexpr size_t SMALLEST_KIND_FILE = 2 + RECORD_HEADER_SIZE + KIND_CHECK_OFFSET + 2;
    if (kind == KIND_OPEN_FAILED && size < SMALLEST_KIND_FILE) std::abort();

    ProbeDrive lsystem_drive;
    load(&lsystem_drive, bytes);
    int16_t lsystem = probe_lsystem("");
    check_probe_drive(lsystem_drive);
    if (lsystem != static_cast<int16_t>(KIND_FRAME) && lsystem != static_cast<int16_t>(KIND_EURO) &&
        lsystem != LSYSTEM_BAD_TAG && lsystem != LSYSTEM_NO_VALUE && lsystem != LSYSTEM_BAD_TYPE)
        std::abort();
    g_platform = nullptr;
    return 0;
}
