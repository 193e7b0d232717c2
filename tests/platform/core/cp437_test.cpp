// The code page 437 table and the UTF-8 helpers.
#include "platform/core/cp437.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <utility>

namespace {

struct Glyph {
    uint8_t byte;
    uint32_t unicode;
};

TEST(Cp437, KnownGlyphs) {
    const Glyph glyphs[] = {
        {0x00, 0x0000}, {0x01, 0x263A}, {0x07, 0x2022}, {0x0A, 0x25D9}, {0x1B, 0x2190},
        {0x1F, 0x25BC}, {0x20, 0x0020}, {0x41, 0x0041}, {0x7E, 0x007E}, {0x7F, 0x2302},
        {0x80, 0x00C7}, {0x84, 0x00E4}, {0x9B, 0x00A2}, {0x9E, 0x20A7}, {0xA9, 0x2310},
        {0xB0, 0x2591}, {0xB3, 0x2502}, {0xC4, 0x2500}, {0xC9, 0x2554}, {0xDB, 0x2588},
        {0xDF, 0x2580}, {0xE1, 0x00DF}, {0xE3, 0x03C0}, {0xF8, 0x00B0}, {0xFE, 0x25A0},
        {0xFF, 0x00A0},
    };
    for (const Glyph& g : glyphs) EXPECT_EQ(cp437::to_unicode(g.byte), g.unicode) << int(g.byte);
}

TEST(Cp437, EveryByteHasItsOwnCharacterAndTheUpperHalfRoundTrips) {
    std::set<uint32_t> seen;
    for (int byte = 1; byte < 256; ++byte) {
        uint32_t unicode = cp437::to_unicode(static_cast<uint8_t>(byte));
        EXPECT_NE(unicode, 0u) << byte;
        EXPECT_TRUE(seen.insert(unicode).second) << "duplicate at " << byte;
        if (byte >= 0x80 || (byte >= 0x20 && byte < 0x7F)) {
            EXPECT_EQ(cp437::from_unicode(unicode), byte) << byte;
        }
    }
}

TEST(Cp437, TypedCharactersWithoutAByteOrOfControlBytesGiveNone) {
    EXPECT_EQ(cp437::from_unicode(0x20AC), -1);  // euro sign
    EXPECT_EQ(cp437::from_unicode(0x263A), -1);  // the glyph of 0x01
    EXPECT_EQ(cp437::from_unicode(0x2302), -1);  // the glyph of 0x7F
    EXPECT_EQ(cp437::from_unicode(0x07), -1);
    EXPECT_EQ(cp437::from_unicode(0x85), -1);
}

TEST(Utf8, EncodesEveryLength) {
    struct Case {
        uint32_t code_point;
        std::string bytes;
    };
    const Case cases[] = {
        {0x41, "A"},
        {0xE9, "\xc3\xa9"},
        {0x2591, "\xe2\x96\x91"},
        {0x1F600, "\xf0\x9f\x98\x80"},
        {0xD800, "\xef\xbf\xbd"},    // a surrogate is not a character
        {0x110000, "\xef\xbf\xbd"},  // beyond Unicode
    };
    for (const Case& c : cases) {
        char out[4];
        int length = cp437::utf8_encode(c.code_point, out);
        EXPECT_EQ(std::string(out, static_cast<size_t>(length)), c.bytes) << c.code_point;
    }
}

// Decodes the bytes; returns the characters, with 0xFFFFFFFF for each
// invalid step.
std::u32string decode_all(const std::string& bytes) {
    cp437::Utf8Decoder decoder;
    std::u32string out;
    for (unsigned char byte : bytes) {
        uint32_t ch = 0;
        int step = cp437::utf8_step(&decoder, byte, &ch);
        if (step == cp437::UTF8_DONE) out.push_back(ch);
        if (step == cp437::UTF8_INVALID) out.push_back(0xFFFFFFFF);
    }
    return out;
}

TEST(Utf8, DecodesAndRejects) {
    EXPECT_EQ(decode_all("a\xc3\xa4\xe2\x96\x91\xf0\x9f\x98\x80"),
              (std::u32string{U'a', 0xE4, 0x2591, 0x1F600}));
    EXPECT_EQ(decode_all("\xc0\x80"), (std::u32string{0xFFFFFFFF, 0xFFFFFFFF}));  // overlong lead
    EXPECT_EQ(decode_all("\xe0\x80\x80"), (std::u32string{0xFFFFFFFF}));          // overlong form
    EXPECT_EQ(decode_all("\xed\xa0\x80"), (std::u32string{0xFFFFFFFF}));          // surrogate
    EXPECT_EQ(decode_all("\xc3"
                         "A")
                  .size(),
              1u);  // the broken character only
}

}  // namespace
