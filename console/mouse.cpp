#include "console/mouse.h"

#include "platform/clib/mouse_calls.h"

uint8_t mouse_present = 0;
MouseResult mouse_result = {0, 0, 0, 0};

namespace {

constexpr uint16_t RESET_DRIVER = 0;
constexpr uint16_t SHOW_CURSOR = 1;
constexpr uint16_t HIDE_CURSOR = 2;
constexpr uint16_t READ_STATE = 3;
constexpr uint16_t SET_POSITION = 4;
constexpr uint16_t SET_RATIO = 15;
constexpr uint8_t INTERRUPT_RETURN = 0xCF;
constexpr uint16_t DRIVER_ANSWERED = 0xFFFF;
constexpr int SCREEN_TOP_LINE = 199;

// A driver call whose results are not kept.
void driver_call(uint16_t function) {
    if (mouse_driver_loaded()) mouse_driver_call(function, 0, 0, 0);
}

}  // namespace

void mouse_call(uint16_t function, uint16_t b, uint16_t c, uint16_t d) {
    if (!mouse_driver_loaded()) return;
    mouse::MouseRegisters result = mouse_driver_call(function, b, c, d);
    mouse_result = MouseResult{result.ax, result.bx, result.cx, result.dx};
}

int mouse_detect() {
    if (!mouse_driver_loaded()) return 0;
    uint32_t vector = mouse_driver_vector();
    uint16_t segment = static_cast<uint16_t>(vector >> 16);
    uint16_t offset = static_cast<uint16_t>(vector & 0xFFFF);
    if (segment == 0 && (offset == 0 || offset == 2)) return 0;
    if (mouse_driver_vector_byte() == INTERRUPT_RETURN) return 0;
    for (int tries = 0; tries < RESET_TRIES; ++tries) {
        mouse_call(RESET_DRIVER, 0, 0, 0);
        if (mouse_result.status != 0) break;
    }
    return mouse_result.status == DRIVER_ANSWERED || mouse_result.status == 0 ? 1 : 0;
}

void mouse_reset() {
    if (mouse_present) mouse_call(RESET_DRIVER, 0, 0, 0);
}

void mouse_show() {
    if (mouse_present) driver_call(SHOW_CURSOR);
}

void mouse_hide() {
    if (mouse_present) driver_call(HIDE_CURSOR);
}

void mouse_set_ratio(uint16_t horizontal, uint16_t vertical) {
    if (mouse_present) mouse_call(SET_RATIO, 0, horizontal, vertical);
}

void mouse_set_position(int16_t x, int16_t y) {
    if (!mouse_present) return;
    mouse_call(SET_POSITION, 0, static_cast<uint16_t>(2 * x),
               static_cast<uint16_t>(SCREEN_TOP_LINE - y));
    mouse_result.horizontal = static_cast<uint16_t>(x);
    mouse_result.vertical = static_cast<uint16_t>(y);
    driver_call(HIDE_CURSOR);
    driver_call(SHOW_CURSOR);
}

void mouse_read_state() {
    if (!mouse_present) return;
    mouse_call(READ_STATE, 0, 0, 0);
    mouse_result.horizontal =
        static_cast<uint16_t>(static_cast<int16_t>(mouse_result.horizontal) >> 1);
    mouse_result.vertical =
        static_cast<uint16_t>(SCREEN_TOP_LINE - static_cast<int16_t>(mouse_result.vertical));
}

void mouse_wait_release() {
    do {
        mouse_read_state();
    } while (mouse_present && mouse_result.buttons != 0);
}
