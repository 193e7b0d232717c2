#include "installer/services/mouse_line.h"

#include <cstring>

#include "platform/clib/dos_stdio.h"

namespace {

// Characters taken per read of a line.
constexpr int LINE_SIZE = 80;

struct DriverLine {
    const char* start;  // what the line begins with, up to the slash
    int16_t driver;
};
constexpr DriverLine DRIVER_LINES[] = {{"MOUSE.COM /", 1}, {"MSMOUSE.COM /", 2}};

// The driver a line names with a switch after the slash, or 0.
int16_t match_driver_line(const char* line, char* switch_character) {
    for (const DriverLine& driver_line : DRIVER_LINES) {
        size_t length = std::strlen(driver_line.start);
        if (std::strncmp(line, driver_line.start, length) != 0) continue;
        char after = line[length];
        // A line that ends right after the slash names no switch.
        if (after == '\0' || after == '\n') return 0;
        *switch_character = after;
        return driver_line.driver;
    }
    return 0;
}

}  // namespace

int16_t read_mouse_switch(const char* batch_path, char* switch_text) {
    switch_text[0] = '1';
    switch_text[1] = '\0';
    DosFile* file = dos_fopen(batch_path, "r");
    if (file == nullptr) return 1;

    char line[LINE_SIZE];
    bool at_line_start = true;
    while (dos_fgets(line, sizeof line, file) != nullptr) {
        size_t length = std::strlen(line);
        bool line_ended = length > 0 && line[length - 1] == '\n';
        if (at_line_start) {
            char switch_character = 0;
            int16_t driver = match_driver_line(line, &switch_character);
            if (driver != 0) {
                switch_text[0] = switch_character;
                dos_fclose(file);
                return driver;
            }
        }
        // The rest of a longer line is read past, never taken for a line.
        at_line_start = line_ended;
    }
    dos_fclose(file);
    return 1;
}
