#include "tests/support/memory_console.h"

#include <algorithm>

namespace con {

MemoryConsole::MemoryConsole() = default;

void MemoryConsole::line_feed() {
    if (row_ == SCREEN_ROWS - 1) {
        cells_.scroll(0, 0, SCREEN_ROWS - 1, SCREEN_COLUMNS - 1, 1, attribute_);
    } else {
        ++row_;
    }
}

void MemoryConsole::write(const char* bytes, size_t count) {
    output_.append(bytes, count);
    transcript_.append(bytes, count);
    for (size_t i = 0; i < count; ++i) {
        uint8_t byte = static_cast<uint8_t>(bytes[i]);
        switch (byte) {
            case '\n':
                line_feed();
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
                cells_.put(row_, column_, byte, attribute_);
                if (++column_ == SCREEN_COLUMNS) {
                    column_ = 0;
                    line_feed();
                }
        }
    }
}

void MemoryConsole::clear_screen() {
    ++clears_;
    transcript_ += "<CLS>";
    cells_.fill(0, 0, SCREEN_ROWS - 1, SCREEN_COLUMNS - 1, attribute_);
    row_ = column_ = 0;
}

void MemoryConsole::goto_row_col(int row, int column) {
    row_ = std::clamp(row, 1, SCREEN_ROWS) - 1;
    column_ = std::clamp(column, 1, SCREEN_COLUMNS) - 1;
}

void MemoryConsole::clear_to_end_of_row() {
    cells_.fill(row_, column_, row_, SCREEN_COLUMNS - 1, attribute_);
}

void MemoryConsole::bios_scroll(int function, int lines, uint8_t fill_attribute, int top, int left,
                                int bottom, int right) {
    ++scrolls_;
    top = std::clamp(top, 1, SCREEN_ROWS) - 1;
    bottom = std::clamp(bottom, 1, SCREEN_ROWS) - 1;
    left = std::clamp(left, 1, SCREEN_COLUMNS) - 1;
    right = std::clamp(right, 1, SCREEN_COLUMNS) - 1;
    if (top > bottom || left > right) return;
    cells_.scroll(top, left, bottom, right, function == 7 ? -lines : lines, fill_attribute);
}

void MemoryConsole::enter_full_screen() {
    full_screen_ = true;
    full_screen_log_.push_back("enter after " + std::to_string(clears_) + " clears");
}

void MemoryConsole::leave_full_screen() {
    full_screen_ = false;
    full_screen_log_.push_back("leave after " + std::to_string(clears_) + " clears");
}

bool MemoryConsole::key_waiting() {
    if (!keys_.empty()) return true;
    if (idle_polls_ > 0) {
        --idle_polls_;
        return false;
    }
    return true;  // the end of input counts as a waiting key
}

bool MemoryConsole::wait_key(int timeout_ms) {
    if (!keys_.empty()) return true;
    if (idle_polls_ > 0) {
        --idle_polls_;
        if (on_wait) on_wait(timeout_ms);
        return false;
    }
    return true;
}

int MemoryConsole::read_key() {
    if (on_first_read) {
        std::function<void()> hook = std::move(on_first_read);
        on_first_read = nullptr;
        hook();
    }
    read_at_.push_back(output_.size());
    if (keys_.empty()) return KEY_INPUT_ENDED;
    int key = keys_.front();
    keys_.pop_front();
    ++keys_read_;
    return key;
}

void MemoryConsole::push_keys(const std::string& bytes) {
    for (unsigned char byte : bytes) keys_.push_back(byte);
}

std::string MemoryConsole::row_text(int row) const {
    std::string text;
    for (int column = 0; column < SCREEN_COLUMNS; ++column)
        text.push_back(static_cast<char>(cells_.at(row - 1, column).ch));
    return text;
}

std::string MemoryConsole::row_trimmed(int row) const {
    std::string text = row_text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace con
