#include "console/input.h"

#include "platform/clib/con_io.h"

uint16_t motion_axes = 0;

namespace {

constexpr uint16_t READ_MOTION = 11;
constexpr int EXTENDED_BASE = 128;

int16_t motion_count(uint16_t word) { return static_cast<int16_t>(word); }

int absolute(int value) { return value < 0 ? -value : value; }

}  // namespace

int16_t get_key() {
    if (mouse_present) {
        // Motion made before the call does not count, nor a button held.
        do {
            mouse_call(READ_MOTION, 0, 0, 0);
        } while (mouse_result.vertical != 0);
        mouse_wait_release();
    }

    mouse_result.buttons = 0;
    int vertical_sum = 0;
    int horizontal_sum = 0;
    bool vertical_moved = false;
    bool horizontal_moved = false;
    bool button_pressed = false;

    bool key_ready = false;
    for (;;) {
        key_ready = con_key_waiting();
        if (key_ready || mouse_result.buttons != 0 || vertical_moved || horizontal_moved) break;
        if (!mouse_present) continue;
        mouse_call(READ_MOTION, 0, 0, 0);
        if (motion_axes & AXIS_VERTICAL) vertical_sum += motion_count(mouse_result.vertical);
        if (motion_axes & AXIS_HORIZONTAL) horizontal_sum += motion_count(mouse_result.horizontal);
        mouse_read_state();
        vertical_moved = absolute(vertical_sum) > VERTICAL_THRESHOLD;
        horizontal_moved = absolute(horizontal_sum) > HORIZONTAL_THRESHOLD;
        button_pressed = mouse_result.buttons != 0;
    }

    uint16_t buttons = 0;
    if (button_pressed) {
        buttons = mouse_result.buttons;
        mouse_wait_release();  // one press, one event
    }

    // A key typed meanwhile wins over the mouse's event.
    if (key_ready || con_key_waiting()) {
        int key = con_getch();
        if (key == 0) return static_cast<int16_t>(-con_getch() - EXTENDED_BASE);
        return static_cast<int16_t>(key);
    }
    if (button_pressed) return static_cast<int16_t>(buttons);

    bool vertical_decides = vertical_moved;
    if (vertical_moved && horizontal_moved)
        vertical_decides = absolute(vertical_sum) > absolute(horizontal_sum);
    if (vertical_decides) return vertical_sum > 0 ? KEY_DOWN : KEY_UP;
    return horizontal_sum > 0 ? KEY_RIGHT : KEY_LEFT;
}
