// Code page 437 and Unicode: the glyph of every byte (the control bytes
// 0x01-0x1F and 0x7F too, as the PC's screen shows them) and small UTF-8
// helpers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cp437 {

// The Unicode character of a code page 437 byte as the screen shows it.
// 0x00 has no glyph and gives 0.
uint32_t to_unicode(uint8_t byte);

// The byte a typed character stands for: printable ASCII as itself and the
// characters of 0x80-0xFF as their byte; -1 for anything else (control
// characters and the glyphs of the control bytes included).
int from_unicode(uint32_t code_point);

// Writes the UTF-8 form of code_point into out (room for 4 bytes) and
// returns its length, 1 to 4. Invalid code points give U+FFFD.
int utf8_encode(uint32_t code_point, char* out);

// An incremental UTF-8 decoder.
struct Utf8Decoder {
    uint32_t code_point = 0;
    int needed = 0;        // continuation bytes still expected
    uint32_t minimum = 0;  // smallest code point the lead byte allows
};

enum Utf8Step { UTF8_MORE = 0, UTF8_DONE = 1, UTF8_INVALID = -1 };

// Feeds one byte. UTF8_DONE stores the character in *out. UTF8_INVALID
// means the byte does not continue (or start) a valid sequence: the
// decoder is reset, and a byte below 0x80 or a new lead byte should be
// fed again by the caller when decoder->needed was not 0.
int utf8_step(Utf8Decoder* decoder, uint8_t byte, uint32_t* out);

}  // namespace cp437
