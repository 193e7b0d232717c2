// The mouse driver's calls (software interrupt 0x33) and the presence test.
#pragma once

#include <cstdint>

// Set once by the lister entry from mouse_detect; the routines below that
// talk to a present mouse do nothing while it is 0.
extern uint8_t mouse_present;

// The four result words of the last driver call made through mouse_call.
// mouse_read_state and mouse_set_position leave horizontal and vertical in
// the library's coordinates: horizontal = driver horizontal / 2, vertical =
// 199 - driver vertical (0 is the bottom row of a 200-line screen).
struct MouseResult {
    uint16_t status;  // after a reset: 0xFFFF when a driver answered
    uint16_t buttons;
    uint16_t horizontal;
    uint16_t vertical;
};
extern MouseResult mouse_result;

constexpr uint16_t BUTTON_LEFT = 1;
constexpr uint16_t BUTTON_RIGHT = 2;
constexpr uint16_t BUTTON_MIDDLE = 4;
constexpr int RESET_TRIES = 64;

int mouse_detect();
void mouse_reset();
void mouse_call(uint16_t function, uint16_t b, uint16_t c, uint16_t d);
void mouse_show();
void mouse_hide();
void mouse_set_ratio(uint16_t horizontal, uint16_t vertical);
void mouse_set_position(int16_t x, int16_t y);
void mouse_read_state();
void mouse_wait_release();
