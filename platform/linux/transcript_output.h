// The console's output into a file or a pipe: the bytes as written, never
// an escape sequence; clearing the screen, and moving to another row or to
// column 1, become a line break, so the output reads as a transcript.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/ansi_writer.h"
#include "platform/linux/console_output.h"

namespace con {

class TranscriptOutput : public ConsoleOutput {
  public:
    // The transcript starts on its own first row.
    explicit TranscriptOutput(ansi::AnsiWriter* out) : out_(out) { row_ = 0; }

    void write(const char* bytes, size_t count) override;
    void clear_screen() override;
    void goto_cell(int row, int column) override;
    void clear_to_end_of_row() override;
    void scroll_window(int top, int left, int bottom, int right, int moved,
                       uint8_t fill_attribute) override;

  private:
    void follow(uint8_t byte);

    ansi::AnsiWriter* out_;
};

}  // namespace con
