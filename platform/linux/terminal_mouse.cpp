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

// The buttons once the report is taken in.
uint16_t buttons_after(uint16_t buttons, const term::MouseReport& report) {
    int code = report.code & ~CODE_MODIFIERS;
    if (code & (CODE_WHEEL | CODE_MOTION)) return buttons;  // moved, buttons as they were
    uint16_t bit = button_bit(code & 3);
    // A release names its button; an unnamed one releases all.
    if (report.release) return bit != 0 ? static_cast<uint16_t>(buttons & ~bit) : 0;
    return static_cast<uint16_t>(buttons | bit);
}

const term::MouseReport& oldest(const MouseState* state) { return state->queue[state->queue_head]; }

void take_oldest(MouseState* state) {
    term::MouseReport report = oldest(state);
    state->queue_head = (state->queue_head + 1) % MOUSE_REPORT_QUEUE;
    --state->queue_count;
    mouse_state_apply(state, report);
}

// The first query since the reset: what came before it is no news. The
// reports are taken in (the buttons held now stay held, the place is the
// last one) and the motion they made is forgotten.
void settle_before_first_query(MouseState* state) {
    if (state->queried) return;
    state->queried = true;
    while (state->queue_count > 0) take_oldest(state);
    state->motion_x = 0;
    state->motion_y = 0;
}

// Function 3: the queued reports up to and including the next button change.
void replay_to_button_change(MouseState* state) {
    while (state->queue_count > 0) {
        bool change = buttons_after(state->buttons, oldest(state)) != state->buttons;
        take_oldest(state);
        if (change) return;
    }
}

// Function 11: the queued reports before the next button change.
void replay_motion(MouseState* state) {
    while (state->queue_count > 0 && buttons_after(state->buttons, oldest(state)) == state->buttons)
        take_oldest(state);
}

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
    state->buttons = buttons_after(state->buttons, report);
}

void mouse_state_queue(MouseState* state, const term::MouseReport& report) {
    if (state->queue_count == MOUSE_REPORT_QUEUE) take_oldest(state);
    state->queue[(state->queue_head + state->queue_count) % MOUSE_REPORT_QUEUE] = report;
    ++state->queue_count;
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
            settle_before_first_query(state);
            replay_to_button_change(state);
            return MouseRegisters{3, state->buttons, word(state->x), word(state->y)};
        case 4:
            state->x = std::clamp(static_cast<int>(static_cast<int16_t>(c)), 0, VIRTUAL_WIDTH - 1);
            state->y = std::clamp(static_cast<int>(static_cast<int16_t>(d)), 0, VIRTUAL_HEIGHT - 1);
            return MouseRegisters{4, 0, 0, 0};
        case 11: {
            settle_before_first_query(state);
            replay_motion(state);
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
    return !dos_mouse_turns_off(dos_mouse);
}

bool dos_mouse_turns_off(const char* dos_mouse) {
    if (dos_mouse == nullptr) return false;
    for (const char* word : {"off", "0", "no", "false"})
        if (strcasecmp(dos_mouse, word) == 0) return true;
    return false;
}

TerminalMouse::TerminalMouse(con::TerminalConsole* console, bool present,
                             const uint16_t* motion_axes)
    : console_(console), present_(present), motion_axes_(motion_axes) {
    if (console_ != nullptr && present_) console_->set_mouse_sink(this);
}

TerminalMouse::~TerminalMouse() {
    if (console_ != nullptr && present_) {
        console_->set_mouse_reporting(false);
        console_->set_mouse_sink(nullptr);
    }
}

void TerminalMouse::mouse_report(const term::MouseReport& report) {
    if (present_) mouse_state_queue(&state_, report);
}

bool TerminalMouse::wheel_notches_are_keys() const {
    return present_ && motion_axes_ != nullptr && (*motion_axes_ & 1) != 0;
}

namespace {

// Whether the answer gives the program something to act on: a button
// held, motion counted, or a call other than the two a waiting program
// repeats.
bool answer_matters(uint16_t function, const MouseRegisters& answer) {
    if (function == 3) return answer.bx != 0;
    if (function == 11) return answer.cx != 0 || answer.dx != 0;
    return true;
}

}  // namespace

MouseRegisters TerminalMouse::call(uint16_t function, uint16_t b, uint16_t c, uint16_t d) {
    if (!present_) return MouseRegisters{0, 0, 0, 0};
    if (console_ != nullptr) {
        if (function == 0) console_->set_mouse_reporting(true);
        // get_key polls the keyboard first; take in what the terminal sent
        // since, so that the motion is seen. While a button is held the
        // caller waits for its release by asking again and again: wait a
        // little for the report instead of spinning, unless one is queued.
        bool held = function == 3 && state_.buttons != 0 && state_.queue_count == 0;
        if (function == 3 || function == 11) console_->pump_input(held ? HELD_BUTTON_WAIT_MS : 0);
        // No release can come once the terminal is gone.
        if (console_->input_ended() && state_.queue_count == 0) state_.buttons = 0;
    }
    MouseRegisters answer = mouse_state_call(&state_, function, b, c, d);
    if (console_ != nullptr && answer_matters(function, answer)) console_->input_acted_on();
    return answer;
}

}  // namespace mouse
