#include "tests/support/scripted_mouse.h"

namespace mouse {

namespace {

constexpr uint8_t HANDLER_FIRST_BYTE = 0xEB;  // a jump: some code is behind it
constexpr uint16_t DRIVER_BUTTON_COUNT = 2;

}  // namespace

ScriptedMouse::ScriptedMouse()
    : vector_(0xC800'0010u), first_byte_(HANDLER_FIRST_BYTE), reset_answers_{0xFFFF} {}

void ScriptedMouse::push_motion(int16_t horizontal, int16_t vertical) {
    motions_.push_back(
        MouseRegisters{0, 0, static_cast<uint16_t>(horizontal), static_cast<uint16_t>(vertical)});
}

void ScriptedMouse::push_buttons(uint16_t buttons) {
    states_.push_back(State{buttons, false, 0, 0});
}

void ScriptedMouse::push_state(uint16_t buttons, uint16_t horizontal, uint16_t vertical) {
    states_.push_back(State{buttons, true, horizontal, vertical});
}

int ScriptedMouse::calls_of(uint16_t function) const {
    int count = 0;
    for (const Call& call : calls_)
        if (call.function == function) ++count;
    return count;
}

MouseRegisters ScriptedMouse::call(uint16_t function, uint16_t b, uint16_t c, uint16_t d) {
    calls_.push_back(Call{function, b, c, d});
    switch (function) {
        case 0: {
            uint16_t status = 0;
            if (!reset_answers_.empty()) {
                size_t at = resets_ < reset_answers_.size() ? resets_ : reset_answers_.size() - 1;
                status = reset_answers_[at];
            }
            ++resets_;
            return MouseRegisters{status, DRIVER_BUTTON_COUNT, 0, 0};
        }
        case 3: {
            uint16_t buttons = 0;
            if (!states_.empty()) {
                State state = states_.front();
                states_.pop_front();
                buttons = state.buttons;
                if (state.moves) {
                    horizontal_ = state.horizontal;
                    vertical_ = state.vertical;
                }
            }
            return MouseRegisters{0, buttons, horizontal_, vertical_};
        }
        case 4:
            horizontal_ = c;
            vertical_ = d;
            return MouseRegisters{0, 0, c, d};
        case 11: {
            if (motions_.empty()) return MouseRegisters{0, 0, 0, 0};
            MouseRegisters motion = motions_.front();
            motions_.pop_front();
            return motion;
        }
        default:
            return MouseRegisters{0, 0, 0, 0};
    }
}

}  // namespace mouse
