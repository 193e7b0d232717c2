// Test backend of the mouse driver: a given interrupt vector and first
// byte behind it, scripted answers of the reset, the motion counts and the
// button states, and a record of every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "platform/api/mouse_api.h"

namespace mouse {

class ScriptedMouse : public MouseDriverApi {
  public:
    // A vector that points at a handler (not an interrupt return), and a
    // reset that answers 0xFFFF.
    ScriptedMouse();

    uint32_t vector() override { return vector_; }
    uint8_t byte_at_vector() override { return first_byte_; }
    MouseRegisters call(uint16_t function, uint16_t b, uint16_t c, uint16_t d) override;

    // Script.
    void set_vector(uint32_t vector, uint8_t first_byte) {
        vector_ = vector;
        first_byte_ = first_byte;
    }
    // The status words of successive resets; the last one repeats.
    void set_reset_answers(std::vector<uint16_t> answers) { reset_answers_ = std::move(answers); }
    // One answer of function 11 (motion counts, then set back to zero);
    // with the queue empty the counts are 0.
    void push_motion(int16_t horizontal, int16_t vertical);
    // One answer of function 3: the button state and, optionally, the
    // position; with the queue empty no button is down at the last position.
    void push_buttons(uint16_t buttons);
    void push_state(uint16_t buttons, uint16_t horizontal, uint16_t vertical);

    struct Call {
        uint16_t function;
        uint16_t b;
        uint16_t c;
        uint16_t d;
    };
    const std::vector<Call>& calls() const { return calls_; }
    int calls_of(uint16_t function) const;
    size_t motions_left() const { return motions_.size(); }
    size_t states_left() const { return states_.size(); }

  private:
    uint32_t vector_;
    uint8_t first_byte_;
    std::vector<uint16_t> reset_answers_;
    size_t resets_ = 0;
    std::deque<MouseRegisters> motions_;
    struct State {
        uint16_t buttons;
        bool moves;  // the answer carries a position
        uint16_t horizontal;
        uint16_t vertical;
    };
    std::deque<State> states_;
    uint16_t horizontal_ = 0;
    uint16_t vertical_ = 0;
    std::vector<Call> calls_;
};

}  // namespace mouse
