#include "platform/linux/terminal_mouse.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace mouse {

namespace {

// SGR report codes: the low two bits name the button (3: none), 32 marks
// motion, 64 the wheel; 4, 8 and 16 are Shift, Alt and Ctrl.
constexpr int CODE_MOTION = 32;
constexpr int CODE_WHEEL = 64;
constexpr int CODE_MODIFIERS = 4 | 8 | 16;

uint16_t button_bit(int button) {
    switch (button) {
        case 0:
            return 1;  // left
        case 1:
            return 4;  // middle
        case 2:
            return 2;  // right
        default:
            return 0;
    }
}

constexpr int HELD_BUTTON_WAIT_MS = 10;

int clamp_motion(int value) { return std::clamp(value, -32768, 32767); }

uint16_t word(int value) { return static_cast<uint16_t>(value & 0xFFFF); }

}  // namespace

void mouse_state_reset(MouseState* state) { *state = MouseState{}; }

void mouse_state_apply(MouseState* state, const term::MouseReport& report) {
    int column = std::clamp(report.column, 1, 80);
    int row = std::clamp(report.row, 1, 25);
    if (state->have_cell) {
        state->motion_x =
            clamp_motion(state->motion_x + (column - state->last_column) * MICKEYS_PER_COLUMN);
        state->motion_y = clamp_motion(state->motion_y + (row - state->last_row) * MICKEYS_PER_ROW);
    }
    state->have_cell = true;
    state->last_column = column;
    state->last_row = row;
    state->x = (column - 1) * PIXELS_PER_COLUMN;
    state->y = (row - 1) * PIXELS_PER_ROW;

    int code = report.code & ~CODE_MODIFIERS;
    if (code & CODE_WHEEL) {
        // A notch is one row of motion: up is negative, down positive.
        int direction = code & 3;
        if (direction == 0) state->motion_y = clamp_motion(state->motion_y - MICKEYS_PER_ROW);
        if (direction == 1) state->motion_y = clamp_motion(state->motion_y + MICKEYS_PER_ROW);
        return;
    }
    if (code & CODE_MOTION) return;  // moved, buttons as they were
    uint16_t bit = button_bit(code & 3);
    if (report.release) {
        // A release names its button; an unnamed one releases all.
        state->buttons = bit != 0 ? static_cast<uint16_t>(state->buttons & ~bit) : 0;
    } else {
        state->buttons = static_cast<uint16_t>(state->buttons | bit);
    }
}

MouseRegisters mouse_state_call(MouseState* state, uint16_t function, uint16_t b, uint16_t c,
                                uint16_t d) {
    (void)b;
    switch (function) {
        case 0:
            mouse_state_reset(state);
            return MouseRegisters{0xFFFF, BUTTON_COUNT, 0, 0};
        case 1:
        case 2:
        case 15:
            return MouseRegisters{function, 0, 0, 0};
        case 3:
            return MouseRegisters{3, state->buttons, word(state->x), word(state->y)};
        case 4:
            state->x = std::clamp(static_cast<int>(static_cast<int16_t>(c)), 0, VIRTUAL_WIDTH - 1);
            state->y = std::clamp(static_cast<int>(static_cast<int16_t>(d)), 0, VIRTUAL_HEIGHT - 1);
            return MouseRegisters{4, 0, 0, 0};
        case 11: {
            MouseRegisters result{11, 0, word(state->motion_x), word(state->motion_y)};
            state->motion_x = 0;
            state->motion_y = 0;
            return result;
        }
        default:
            return MouseRegisters{function, 0, 0, 0};
    }
}

bool terminal_mouse_wanted(bool input_is_terminal, bool output_is_terminal, const char* term,
                           const char* dos_mouse) {
    if (!input_is_terminal || !output_is_terminal) return false;
    if (term == nullptr || term[0] == '\0' || std::strcmp(term, "dumb") == 0) return false;
    if (dos_mouse != nullptr && strcasecmp(dos_mouse, "off") == 0) return false;
    return true;
}

TerminalMouse::TerminalMouse(con::TerminalConsole* console, bool present)
    : console_(console), present_(present) {
    if (console_ != nullptr && present_) console_->set_mouse_sink(this);
}

TerminalMouse::~TerminalMouse() {
    if (console_ != nullptr && present_) {
        console_->set_mouse_reporting(false);
        console_->set_mouse_sink(nullptr);
    }
}

void TerminalMouse::mouse_report(const term::MouseReport& report) {
    if (present_) mouse_state_apply(&state_, report);
}

MouseRegisters TerminalMouse::call(uint16_t function, uint16_t b, uint16_t c, uint16_t d) {
    if (!present_) return MouseRegisters{0, 0, 0, 0};
    if (console_ != nullptr) {
        if (function == 0) console_->set_mouse_reporting(true);
        // get_key polls the keyboard first; take in what the terminal sent
        // since, so that the motion is seen. While a button is held the
        // caller waits for its release by asking again and again: wait a
        // little for the report instead of spinning.
        if (function == 3 || function == 11)
            console_->pump_input(function == 3 && state_.buttons != 0 ? HELD_BUTTON_WAIT_MS : 0);
        // No release can come once the terminal is gone.
        if (console_->input_ended()) state_.buttons = 0;
    }
    return mouse_state_call(&state_, function, b, c, d);
}

}  // namespace mouse
