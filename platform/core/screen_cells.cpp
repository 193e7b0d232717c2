/*
 * Fills and scrolls windows of the cell array in place, with bounds taken as given and not
 * checked.
 */
#include "platform/core/screen_cells.h"

namespace con {

void ScreenCells::fill(int top, int left, int bottom, int right, uint8_t attr) {
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) cells_[r][c] = ScreenCell{' ', attr};
}

void ScreenCells::scroll(int top, int left, int bottom, int right, int lines, uint8_t fill_attr) {
    int height = bottom - top + 1;
    if (lines == 0 || lines >= height || lines <= -height) {
        fill(top, left, bottom, right, fill_attr);
        return;
    }
    if (lines > 0) {
        // Goes top down so that each source row is read before it is overwritten; the other
        // direction goes bottom up for the same reason. Scrolling rows 0-4 by 2 copies 2-4 to 0-2
        // and blanks 3-4.
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c)
                cells_[r][c] =
                    r + lines <= bottom ? cells_[r + lines][c] : ScreenCell{' ', fill_attr};
    } else {
        int down = -lines;
        for (int r = bottom; r >= top; --r)
            for (int c = left; c <= right; ++c)
                cells_[r][c] = r - down >= top ? cells_[r - down][c] : ScreenCell{' ', fill_attr};
    }
}

}  // namespace con
