// The bytes that drive an ANSI (VT100 / xterm) terminal: colours from CGA
// attributes, cursor moves, the scroll region, index and reverse index, the
// alternate screen, and code page 437 glyphs (UTF-8, or a table for the
// terminal's own character set), gathered in a buffer that goes to a sink
// when it is full or flushed. No I/O of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/glyph_fallback.h"

namespace ansi {

// Sequences sent whole, also from a signal handler.
constexpr char MOUSE_REPORTS_ON[] = "\x1b[?1003h\x1b[?1006h";
constexpr char MOUSE_REPORTS_OFF[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
constexpr char COLOURS_OFF[] = "\x1b[0m";
constexpr char ALTERNATE_SCREEN_ON[] = "\x1b[?1049h";
constexpr char ALTERNATE_SCREEN_OFF[] = "\x1b[?1049l";
constexpr char CURSOR_SHOWN[] = "\x1b[?25h";

constexpr size_t WRITER_BUFFER_SIZE = 16384;

// Where the gathered bytes go.
using Sink = void (*)(void* context, const char* bytes, size_t count);

// The terminal's own colours, before any attribute was sent.
constexpr int OWN_COLOURS = -1;

class AnsiWriter {
  public:
    AnsiWriter(Sink sink, void* context, bool utf8);
    AnsiWriter(const AnsiWriter&) = delete;
    AnsiWriter& operator=(const AnsiWriter&) = delete;

    // Bytes as they are.
    void bytes(const char* bytes, size_t count);
    void text(const char* text);
    // A code page 437 byte as the terminal shows it: ASCII as itself, 0 as
    // a blank, the rest in UTF-8; without UTF-8 from the glyph table (by
    // default the ASCII stand-ins). Control bytes never go out raw.
    void glyph(uint8_t byte);
    // The glyphs of a terminal that is not UTF-8 (kept by pointer).
    void set_glyph_table(const cp437::GlyphTable* table) { glyphs_ = table; }
    // A CGA attribute: light grey on black (0x07) is the terminal's own
    // colours, black on light grey (0x70) its reverse video, the others
    // their CGA foreground, background and blink. Nothing when the
    // terminal has it already. True when a sequence was written.
    bool attribute(uint8_t attribute);
    // The attribute the terminal was last sent, or OWN_COLOURS.
    int current_attribute() const { return attribute_; }
    // The terminal's colours are no longer known (given back, repainted).
    void forget_attribute() { attribute_ = OWN_COLOURS; }
    // Rows and columns from 0.
    void cursor_to(int row, int column);
    void clear_screen();  // cursor home, every cell blank
    // Cursor home, the rows above `rows` blank; the rows below stay.
    void clear_top_rows(int rows);
    void clear_to_end_of_row();
    void scroll_region(int top, int bottom);
    void reset_scroll_region();
    void index();          // down a row; at the region's bottom it scrolls up
    void reverse_index();  // up a row; at the region's top it scrolls down

    // Sends what is gathered to the sink.
    void flush();
    size_t pending() const { return length_; }

  private:
    void number(int value);

    Sink sink_;
    void* context_;
    bool utf8_;
    const cp437::GlyphTable* glyphs_ = nullptr;
    int attribute_ = OWN_COLOURS;
    char buffer_[WRITER_BUFFER_SIZE];
    size_t length_ = 0;
};

}  // namespace ansi
