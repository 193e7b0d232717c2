// Stand-ins for code page 437 glyphs where the terminal's character set
// has no such character: the ASCII letter without its accent, box drawing
// as + - |, blocks as #, and ? only where nothing comes close. Also the
// table a writer draws glyphs from when its terminal is not UTF-8.
#pragma once

#include <cstdint>

namespace cp437 {

// The one-column ASCII stand-in for the byte's glyph (printable ASCII is
// itself, 0 is a blank).
char ascii_fallback(uint8_t byte);

// The bytes of every glyph in one character set (up to 4 a glyph, each
// glyph one column wide).
struct GlyphTable {
    char bytes[256][4];
    uint8_t length[256];
};

// Every glyph as its ASCII stand-in.
void fill_ascii_glyphs(GlyphTable* table);

}  // namespace cp437
