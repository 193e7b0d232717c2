// The mouse driver on a terminal: the terminal's SGR mouse reports, taken
// out of the input by the console's key decoder, turned into what the DOS
// mouse driver's functions answer. Virtual pixels are 8 a column and 8 a
// row (640 x 200); motion counts are 8 mickeys a column and 16 a row.
//
// The reports wait in the driver's queue and are replayed in order: a state
// query (function 3) takes in the reports up to and including the next one
// that changes the buttons, a motion read (function 11) those before it.
// So the program sees each press as a mouse polled at that moment would
// have shown it, however quickly the button was released. What came
// before the program's first query since the reset (clicks made while it
// waited for a key and did not look at the mouse) is taken in without a
// replay: the program starts from the buttons and the place as they are. A wheel notch is
// no motion: the console turns notches into Up and Down keys once the
// program sums vertical motion, and drops them before that.
#pragma once

#include <cstdint>

#include "platform/api/mouse_api.h"
#include "platform/core/key_decoder.h"
#include "platform/linux/terminal_console.h"

namespace mouse {

constexpr int PIXELS_PER_COLUMN = 8;
constexpr int PIXELS_PER_ROW = 8;
constexpr int MICKEYS_PER_COLUMN = 8;
constexpr int MICKEYS_PER_ROW = 16;
constexpr int VIRTUAL_WIDTH = 640;
constexpr int VIRTUAL_HEIGHT = 200;
constexpr uint16_t BUTTON_COUNT = 3;
// Where the driver's entry point is said to be, and its first byte (a far
// jump: anything but an interrupt return).
constexpr uint32_t DRIVER_VECTOR = 0xC8000010u;
constexpr uint8_t DRIVER_FIRST_BYTE = 0xEA;
constexpr uint8_t IRET_BYTE = 0xCF;

constexpr int MOUSE_REPORT_QUEUE = 64;

// What the driver knows between calls.
struct MouseState {
    int x = VIRTUAL_WIDTH / 2;  // virtual pixels
    int y = VIRTUAL_HEIGHT / 2;
    int motion_x = 0;  // mickeys since the last read of function 11
    int motion_y = 0;
    uint16_t buttons = 0;    // bit 0 left, bit 1 right, bit 2 middle
    bool have_cell = false;  // a report since the reset gave a cell
    int last_column = 0;     // that cell, from 1
    int last_row = 0;
    // Reports not yet replayed, oldest first.
    term::MouseReport queue[MOUSE_REPORT_QUEUE] = {};
    int queue_head = 0;
    int queue_count = 0;
    // A query (function 3 or 11) came since the reset.
    bool queried = false;
};

void mouse_state_reset(MouseState* state);
// One report of the terminal, taken in at once.
void mouse_state_apply(MouseState* state, const term::MouseReport& report);
// One report of the terminal, queued for the replay. When the queue is
// full its oldest report is taken in first.
void mouse_state_queue(MouseState* state, const term::MouseReport& report);
// The driver's functions 0, 1, 2, 3, 4, 11, 15 on the state (no I/O);
// 3 and 11 replay queued reports as described above.
MouseRegisters mouse_state_call(MouseState* state, uint16_t function, uint16_t b, uint16_t c,
                                uint16_t d);

// The driver is there when both standard input and output are terminals,
// TERM names a terminal other than "dumb", and DOS_MOUSE is not "off",
// "0", "no" or "false" (in any case).
bool terminal_mouse_wanted(bool input_is_terminal, bool output_is_terminal, const char* term,
                           const char* dos_mouse);
bool dos_mouse_turns_off(const char* dos_mouse);

class TerminalMouse : public MouseDriverApi, public con::MouseReportSink {
  public:
    // console may be null (no terminal: the reports are fed by hand).
    // motion_axes, when given, is the program's word of the motion axes it
    // sums (bit 0: vertical); while that bit is set wheel notches are keys.
    TerminalMouse(con::TerminalConsole* console, bool present,
                  const uint16_t* motion_axes = nullptr);
    ~TerminalMouse() override;
    TerminalMouse(const TerminalMouse&) = delete;
    TerminalMouse& operator=(const TerminalMouse&) = delete;

    uint32_t vector() override { return present_ ? DRIVER_VECTOR : 0; }
    uint8_t byte_at_vector() override { return present_ ? DRIVER_FIRST_BYTE : IRET_BYTE; }
    MouseRegisters call(uint16_t function, uint16_t b, uint16_t c, uint16_t d) override;
    void mouse_report(const term::MouseReport& report) override;
    bool reports_pending() const override { return state_.queue_count > 0; }
    bool wheel_notches_are_keys() const override;

    const MouseState& state() const { return state_; }

  private:
    con::TerminalConsole* console_;
    bool present_;
    const uint16_t* motion_axes_;
    MouseState state_;
};

}  // namespace mouse
