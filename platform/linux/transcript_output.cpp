/*
 * Passes console output on to a file or pipe while keeping track of the position and cells that
 * the bytes would have reached on a screen. Written bytes go out unchanged and then move that
 * position; the cursor and clearing calls use it to decide on line breaks and which cells to fill.
 */
#include "platform/linux/transcript_output.h"

namespace con {

// The position the written bytes have reached.
void TranscriptOutput::follow(uint8_t byte) {
    switch (byte) {
        case '\n':
            // Stops at the last row, as a scrolling screen would.
            if (row_ < SCREEN_ROWS - 1) ++row_;
            column_ = 0;
            break;
        case '\r':
            column_ = 0;
            break;
        case '\b':
            if (column_ > 0) --column_;
            break;
        case '\a':
            break;
        default:
            ++column_;
    }
}

void TranscriptOutput::write(const char* bytes, size_t count) {
    out_->bytes(bytes, count);
    for (size_t i = 0; i < count; ++i) follow(static_cast<uint8_t>(bytes[i]));
}

void TranscriptOutput::clear_screen() {
    cells_.fill(0, 0, SCREEN_ROWS - 1, SCREEN_COLUMNS - 1, attribute_);
    out_->bytes("\n", 1);
    row_ = column_ = 0;
}

void TranscriptOutput::goto_cell(int row, int column) {
    // Going from row 3 to row 10 gives one line break, not seven.
    if (row != row_ || (column == 0 && column_ != 0)) out_->bytes("\n", 1);
    row_ = row;
    column_ = column;
}

void TranscriptOutput::clear_to_end_of_row() {
    cells_.fill(row_, column_, row_, SCREEN_COLUMNS - 1, attribute_);
}

void TranscriptOutput::scroll_window(int top, int left, int bottom, int right, int moved,
                                     uint8_t fill_attribute) {
    cells_.scroll(top, left, bottom, right, moved, fill_attribute);
}

}  // namespace con
