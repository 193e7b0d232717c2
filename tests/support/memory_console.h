// Test backend of the console: an in-memory 80 x 25 screen with the
// attribute of every cell, a cursor, a scripted key queue, captured
// standard output (also as a transcript that marks every clear screen) and
// standard error, where in the output each key was read, and a hook run
// just before the first key is read.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/api/console_api.h"
#include "platform/core/screen_cells.h"

namespace con {

class MemoryConsole : public ConsoleApi {
  public:
    MemoryConsole();

    void write(const char* bytes, size_t count) override;
    void clear_screen() override;
    void goto_row_col(int row, int column) override;
    void clear_to_end_of_row() override;
    void set_attribute(uint8_t attribute) override { attribute_ = attribute; }
    uint8_t attribute() override { return attribute_; }
    void bios_scroll(int function, int lines, uint8_t fill_attribute, int top, int left, int bottom,
                     int right) override;
    void flush() override {}
    bool key_waiting() override;
    int read_key() override;
    // Without a key: false while idle polls are left (each passes timeout_ms
    // on to on_wait), else true (input has ended).
    bool wait_key(int timeout_ms) override;
    void write_error(const char* bytes, size_t count) override { errors_.append(bytes, count); }
    void suspend() override { ++suspends_; }
    void resume() override { ++resumes_; }
    void enter_full_screen() override;
    void leave_full_screen() override;

    // Script: bytes as the keyboard gives them (an extended key is 0 and
    // its scan code). When the queue is empty, input has ended.
    void push_keys(const std::string& bytes);
    void push_key(int byte) { keys_.push_back(byte); }
    void push_extended(int scan_code) {
        keys_.push_back(0);
        keys_.push_back(scan_code);
    }
    size_t keys_left() const { return keys_.size(); }
    // While the queue is empty, key_waiting() answers no this many times
    // before it reports the end of input (so a scripted mouse gets polled).
    void set_idle_polls(int polls) { idle_polls_ = polls; }
    int idle_polls_left() const { return idle_polls_; }
    int keys_read() const { return keys_read_; }
    // Runs once, just before the first key is read (to change the disk
    // while the program waits, say).
    std::function<void()> on_first_read;
    // Given the time of each wait_key that ran out (the test platform moves
    // its fake host's clock by it).
    std::function<void(int)> on_wait;

    // Inspection (rows and columns from 1).
    uint8_t char_at(int row, int column) const { return cells_.at(row - 1, column - 1).ch; }
    uint8_t attr_at(int row, int column) const { return cells_.at(row - 1, column - 1).attr; }
    std::string row_text(int row) const;     // all 80 characters
    std::string row_trimmed(int row) const;  // without the trailing blanks
    int cursor_row() const { return row_ + 1; }
    int cursor_column() const { return column_ + 1; }
    // Every byte written with write(), as written.
    const std::string& output() const { return output_; }
    void clear_output() { output_.clear(); }
    // Everything written, with "<CLS>" where the screen was cleared.
    const std::string& transcript() const { return transcript_; }
    void clear_transcript() { transcript_.clear(); }
    // The size of output() when each key was read (every read_key call).
    const std::vector<size_t>& read_at() const { return read_at_; }
    const std::string& error_output() const { return errors_; }
    int clear_count() const { return clears_; }
    int scroll_count() const { return scrolls_; }
    int suspend_count() const { return suspends_; }
    int resume_count() const { return resumes_; }
    // The full screen's entries and exits, each as the number of clears
    // made before it ("enter after 0 clears", "leave after 1 clears").
    const std::vector<std::string>& full_screen_log() const { return full_screen_log_; }
    bool in_full_screen() const { return full_screen_; }

  private:
    void line_feed();

    ScreenCells cells_;
    int row_ = 0;
    int column_ = 0;
    uint8_t attribute_ = 0x07;
    std::deque<int> keys_;
    int keys_read_ = 0;
    int idle_polls_ = 0;
    std::string output_;
    std::string transcript_;
    std::vector<size_t> read_at_;
    std::string errors_;
    int clears_ = 0;
    int scrolls_ = 0;
    int suspends_ = 0;
    int resumes_ = 0;
    bool full_screen_ = false;
    std::vector<std::string> full_screen_log_;
};

}  // namespace con
