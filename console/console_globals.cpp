#include "console/console_globals.h"

#include "console/input.h"
#include "console/mouse.h"
#include "console/strings.h"
#include "console/view_console.h"

void reset_console_globals() {
    mouse_present = 0;
    mouse_result = MouseResult{0, 0, 0, 0};
    motion_axes = 0;
    strings::german_letters_enabled = 0;
    normal_attr = 0x07;
    bar_attr = 0x70;
    scroll_fill_attr = 0x07;
}
