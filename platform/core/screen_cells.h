// The 80 x 25 cells of the text screen, each a code page 437 byte and an
// attribute, kept apart from whatever draws them. Rows and columns from 0.
#pragma once

#include <cstdint>

#include "platform/api/console_api.h"

namespace con {

struct ScreenCell {
    uint8_t ch;
    uint8_t attr;
};

class ScreenCells {
  public:
    ScreenCells() { fill(0, 0, SCREEN_ROWS - 1, SCREEN_COLUMNS - 1, 0x07); }

    const ScreenCell& at(int row, int column) const { return cells_[row][column]; }
    void put(int row, int column, uint8_t ch, uint8_t attr) { cells_[row][column] = {ch, attr}; }
    // Blanks in the attribute over a window (inclusive bounds).
    void fill(int top, int left, int bottom, int right, uint8_t attr);
    // Moves a window's rows up (lines > 0) or down (lines < 0); the freed
    // rows become blanks in fill_attr. Zero lines, or as many as the
    // window is high, blank the whole window.
    void scroll(int top, int left, int bottom, int right, int lines, uint8_t fill_attr);

  private:
    ScreenCell cells_[SCREEN_ROWS][SCREEN_COLUMNS];
};

}  // namespace con
