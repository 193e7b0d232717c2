// Fuzz target: the installer's DISKLIST loader and the launch batch file's
// mouse line reader on arbitrary file bytes, over an in-memory drive. Each
// must open its file once, close it, ask the drive for nothing else, and
// give one of its named results; for bytes with no carriage return, NUL or
// Ctrl+Z (so that the text mode keeps every byte as it is) the results are
// checked against a plain reading of the lines: the names of a list that
// fits, status 3 and the corrupted-files message for one that does not, the
// first line that names a driver with a switch.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "installer/services/disk_list.h"
#include "installer/services/install_globals.h"
#include "installer/services/mouse_line.h"
#include "platform/api/platform.h"
#include "tests/support/fake_host.h"
#include "tests/support/memory_console.h"
#include "tests/support/memory_file_dos.h"

namespace {

const char CORRUPTED[] = "\n\n Error!  Installation Files are corrupted\n";

struct Drive {
    dos::MemoryFileDos dos;
    con::MemoryConsole console;
    host::FakeHost host;
    Platform platform;
};

void install(Drive* drive) {
    drive->platform.dos = &drive->dos;
    drive->platform.console = &drive->console;
    drive->platform.host = &drive->host;
    g_platform = &drive->platform;
}

void check_drive(const Drive& drive) {
    if (!drive.dos.all_closed() || drive.dos.opens() != 1 || drive.dos.refused_calls() != 0)
        std::abort();
}

// The bytes' lines, each without its line feed; a last line without one
// counts when it is not empty.
std::vector<std::string> lines_of(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool kept_as_is(const std::string& bytes) {
    return bytes.find_first_of(std::string("\r\x1a\0", 3)) == std::string::npos;
}

void check_disk_list(const std::string& bytes) {
    Drive drive;
    install(&drive);
    drive.dos.add_file("A:DISKLIST", bytes);
    reset_install_globals();
    std::strcpy(source_drive, "A:");
    int status = -1;
    int16_t count = -1;
    try {
        count = load_disk_list();
    } catch (const host::ProgramExit& exit) {
        status = exit.status;
    }
    check_drive(drive);
    if (status != -1) {
        if (status != 3 || drive.console.output() != CORRUPTED) std::abort();
    } else {
        if (count != disk_count || count < 0 || count >= DISK_LIST_ENTRIES) std::abort();
        if (!drive.console.output().empty()) std::abort();
        for (int i = 1; i <= count; ++i)
            if (std::strlen(disk_list[i]) > static_cast<size_t>(DISK_NAME_MAX)) std::abort();
    }
    if (!kept_as_is(bytes)) return;

    std::vector<std::string> lines = lines_of(bytes);
    bool fits = lines.size() < static_cast<size_t>(DISK_LIST_ENTRIES);
    for (const std::string& line : lines) fits = fits && line.size() <= DISK_NAME_MAX;
    if (!fits) {
        if (status != 3) std::abort();
        return;
    }
    if (status != -1 || count != static_cast<int16_t>(lines.size())) std::abort();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] != disk_list[i + 1]) std::abort();
}

// The driver and switch of the first line that names one, as a plain
// reading of the lines finds them.
int16_t expected_driver(const std::string& bytes, char* switch_character) {
    const char* const starts[] = {"MOUSE.COM /", "MSMOUSE.COM /"};
    for (const std::string& line : lines_of(bytes)) {
        for (int16_t driver = 1; driver <= 2; ++driver) {
            std::string start = starts[driver - 1];
            if (line.size() > start.size() && line.compare(0, start.size(), start) == 0) {
                *switch_character = line[start.size()];
                return driver;
            }
        }
    }
    *switch_character = '1';
    return 1;
}

void check_mouse_line(const std::string& bytes) {
    Drive drive;
    install(&drive);
    drive.dos.add_file("C:\\DESIGN.BAT", bytes);
    char switch_text[2] = {'x', 'x'};
    int16_t driver = read_mouse_switch("C:\\DESIGN.BAT", switch_text);
    check_drive(drive);
    if ((driver != 1 && driver != 2) || switch_text[1] != '\0') std::abort();
    if (!kept_as_is(bytes)) return;
    char expected_switch = 0;
    if (expected_driver(bytes, &expected_switch) != driver || expected_switch != switch_text[0])
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    check_disk_list(bytes);
    check_mouse_line(bytes);
    g_platform = nullptr;
    return 0;
}
