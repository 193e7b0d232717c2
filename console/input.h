// Keyboard and mouse input: the mouse driver's calls (console/mouse.h, with
// the presence flag) and get_key.
#pragma once

#include <cstdint>

#include "common/keys.h"
#include "console/mouse.h"

int16_t get_key();

// Key codes of get_key: an ordinary character is its code 1..255; an
// extended key (the console's 0, then scan code s) is -(128 + s); a mouse
// button press is its button state 1..7.
constexpr int16_t KEY_HOME = -199;
constexpr int16_t KEY_UP = -200;
constexpr int16_t KEY_PGUP = -201;
constexpr int16_t KEY_LEFT = -203;
constexpr int16_t KEY_RIGHT = -205;
constexpr int16_t KEY_END = -207;
constexpr int16_t KEY_DOWN = -208;
constexpr int16_t KEY_PGDN = -209;
// KEY_ESC (27) comes from common/keys.h.

// The motion axes that get_key turns into arrow keys; 0 at start.
constexpr uint16_t AXIS_VERTICAL = 1;
constexpr uint16_t AXIS_HORIZONTAL = 2;
extern uint16_t motion_axes;

// Motion beyond these sums (in the driver's motion units) makes an arrow.
constexpr int VERTICAL_THRESHOLD = 8;
constexpr int HORIZONTAL_THRESHOLD = 20;
