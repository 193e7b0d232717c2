#include "platform/core/glyph_fallback.h"

namespace cp437 {

namespace {

// 0x00-0x1F: the PC's symbols for the control bytes.
constexpr char LOW_SYMBOLS[] = " \?\?\?\?\?\?*\?o\?\?\?\?\?*><|!\?\?-|^v><\?-^v";
// 0x80-0xFF: accented letters, then shades and box drawing, then Greek
// and mathematical signs.
constexpr char HIGH_HALF[] =
    "CueaaaaceeeiiiAA"       // 0x80
    "EaAooouuyOUcLYPf"       // 0x90
    "aiounNao\?--\?\?!<>"    // 0xA0
    "###|++++++|+++++"       // 0xB0
    "++++-++++++++-++"       // 0xC0
    "+++++++++++#####"       // 0xD0
    "asGpSsutFTOd\?fe\?"     // 0xE0
    "=\?><\?\?/~o..\?n2# ";  // 0xF0

static_assert(sizeof LOW_SYMBOLS == 33);
static_assert(sizeof HIGH_HALF == 129);

}  // namespace

char ascii_fallback(uint8_t byte) {
    if (byte < 0x20) return LOW_SYMBOLS[byte];
    if (byte < 0x7F) return static_cast<char>(byte);
    if (byte == 0x7F) return '?';
    return HIGH_HALF[byte - 0x80];
}

void fill_ascii_glyphs(GlyphTable* table) {
    for (int byte = 0; byte < 256; ++byte) {
        table->bytes[byte][0] = ascii_fallback(static_cast<uint8_t>(byte));
        table->length[byte] = 1;
    }
}

}  // namespace cp437
