// The ANSI writer's bytes: for each case, the writer calls and exactly the
// bytes they produce.
#include "platform/core/ansi_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

void append_to(void* context, const char* bytes, size_t count) {
    static_cast<std::string*>(context)->append(bytes, count);
}

// A writer whose sink is a string.
struct Capture {
    std::string bytes;
    ansi::AnsiWriter writer;
    explicit Capture(bool utf8) : writer(append_to, &bytes, utf8) {}
    std::string sent() {
        writer.flush();
        return bytes;
    }
};

struct Case {
    const char* name;
    bool utf8;
    std::function<void(ansi::AnsiWriter&)> calls;
    std::string bytes;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"text as it is", true, [](ansi::AnsiWriter& w) { w.text("ab\r\n"); }, "ab\r\n"},
        {"bytes with a NUL", true, [](ansi::AnsiWriter& w) { w.bytes("a\0b", 3); },
         std::string("a\0b", 3)},
        // Light grey on black is the terminal's own colours, black on light
        // grey its reverse video, so a light theme stays light.
        {"grey on black", true, [](ansi::AnsiWriter& w) { w.attribute(0x07); }, "\x1b[0m"},
        {"black on grey", true, [](ansi::AnsiWriter& w) { w.attribute(0x70); }, "\x1b[0;7m"},
        {"grey on black after another", true,
         [](ansi::AnsiWriter& w) {
             w.attribute(0x1F);
             w.attribute(0x07);
         },
         "\x1b[0;97;44m\x1b[0m"},
        {"blinking grey on black is CGA", true, [](ansi::AnsiWriter& w) { w.attribute(0x87); },
         "\x1b[0;37;40;5m"},
        {"grey on blue is CGA", true, [](ansi::AnsiWriter& w) { w.attribute(0x17); },
         "\x1b[0;37;44m"},
        {"CGA blue and red swap with ANSI", true, [](ansi::AnsiWriter& w) { w.attribute(0x41); },
         "\x1b[0;34;41m"},
        {"bright white on blue", true, [](ansi::AnsiWriter& w) { w.attribute(0x1F); },
         "\x1b[0;97;44m"},
        {"bright foreground from dark grey", true, [](ansi::AnsiWriter& w) { w.attribute(0x08); },
         "\x1b[0;90;40m"},
        {"blink bit, red background", true, [](ansi::AnsiWriter& w) { w.attribute(0xCE); },
         "\x1b[0;93;41;5m"},
        {"same attribute twice goes out once", true,
         [](ansi::AnsiWriter& w) {
             w.attribute(0x1E);
             w.attribute(0x1E);
         },
         "\x1b[0;93;44m"},
        {"a forgotten attribute goes out again", true,
         [](ansi::AnsiWriter& w) {
             w.attribute(0x07);
             w.forget_attribute();
             w.attribute(0x07);
         },
         "\x1b[0m\x1b[0m"},
        {"cursor to the top-left cell", true, [](ansi::AnsiWriter& w) { w.cursor_to(0, 0); },
         "\x1b[1;1H"},
        {"cursor to the bottom-right cell", true, [](ansi::AnsiWriter& w) { w.cursor_to(24, 79); },
         "\x1b[25;80H"},
        {"clear screen", true, [](ansi::AnsiWriter& w) { w.clear_screen(); }, "\x1b[H\x1b[2J"},
        {"clear the top 25 rows", true, [](ansi::AnsiWriter& w) { w.clear_top_rows(25); },
         "\x1b[25;1H\x1b[1J\x1b[K\x1b[H"},
        {"clear to end of row", true, [](ansi::AnsiWriter& w) { w.clear_to_end_of_row(); },
         "\x1b[K"},
        {"scroll region, index, reset", true,
         [](ansi::AnsiWriter& w) {
             w.scroll_region(2, 21);
             w.index();
             w.reset_scroll_region();
         },
         "\x1b[3;22r\x1b"
         "D\x1b[r"},
        {"reverse index", true, [](ansi::AnsiWriter& w) { w.reverse_index(); }, "\x1bM"},
        {"ASCII glyphs", true,
         [](ansi::AnsiWriter& w) {
             w.glyph(' ');
             w.glyph('A');
             w.glyph('~');
         },
         " A~"},
        {"NUL is a blank", true, [](ansi::AnsiWriter& w) { w.glyph(0x00); }, " "},
        {"UTF-8 full block", true, [](ansi::AnsiWriter& w) { w.glyph(0xDB); }, "\xe2\x96\x88"},
        {"UTF-8 a-umlaut", true, [](ansi::AnsiWriter& w) { w.glyph(0x84); }, "\xc3\xa4"},
        {"UTF-8 smiley of 0x01", true, [](ansi::AnsiWriter& w) { w.glyph(0x01); }, "\xe2\x98\xba"},
        {"UTF-8 house of DEL", true, [](ansi::AnsiWriter& w) { w.glyph(0x7F); }, "\xe2\x8c\x82"},
        {"UTF-8 arrow of ESC", true, [](ansi::AnsiWriter& w) { w.glyph(0x1B); }, "\xe2\x86\x90"},
        // Without UTF-8 and without a table for the terminal's character
        // set, the ASCII stand-ins: no byte of the upper half goes out raw
        // (it would be a character of some other set, or nothing).
        {"no UTF-8: upper half as ASCII stand-ins", false,
         [](ansi::AnsiWriter& w) {
             w.glyph(0xA0);
             w.glyph(0xDB);
             w.glyph(0xFF);
             w.glyph(0xC9);
             w.glyph(0xCD);
             w.glyph(0xBA);
         },
         "a# +-|"},
        {"no UTF-8: control bytes never raw", false,
         [](ansi::AnsiWriter& w) {
             w.glyph(0x01);
             w.glyph(0x1B);
             w.glyph(0x7F);
             w.glyph(0x84);
             w.glyph(0x9F);
             w.glyph(0x03);
         },
         "?<?af?"},
        {"no UTF-8: glyphs from the given table", false,
         [](ansi::AnsiWriter& w) {
             static cp437::GlyphTable latin1 = [] {
                 cp437::GlyphTable t;
                 cp437::fill_ascii_glyphs(&t);
                 t.bytes[0x84][0] = '\xe4';  // as ISO 8859-1 has it
                 return t;
             }();
             w.set_glyph_table(&latin1);
             w.glyph(0x84);
             w.glyph(0xCD);
             w.glyph('x');
         },
         "\xe4-x"},
    };
    return table;
}

TEST(AnsiWriter, CallsGiveExactlyTheseBytes) {
    for (const Case& c : cases()) {
        Capture capture(c.utf8);
        c.calls(capture.writer);
        EXPECT_EQ(capture.sent(), c.bytes) << c.name;
    }
}

TEST(GlyphFallback, AccentsDropAndBoxDrawingIsPlusMinusBar) {
    struct StandIn {
        uint8_t byte;
        char stand_in;
    };
    const StandIn stand_ins[] = {
        {0x81, 'u'}, {0x82, 'e'}, {0x84, 'a'}, {0x8E, 'A'}, {0x94, 'o'}, {0x99, 'O'}, {0x9A, 'U'},
        {0xA4, 'n'}, {0xA5, 'N'}, {0x80, 'C'}, {0x87, 'c'}, {0xE1, 's'}, {0xC4, '-'}, {0xCD, '-'},
        {0xB3, '|'}, {0xBA, '|'}, {0xDA, '+'}, {0xC9, '+'}, {0xBC, '+'}, {0xC5, '+'}, {0xCE, '+'},
        {0xB4, '+'}, {0xDB, '#'}, {0xB1, '#'}, {0x10, '>'}, {0x11, '<'}, {0x18, '^'}, {0x19, 'v'},
        {0x01, '?'}, {0x7F, '?'}, {0xEC, '?'}, {0x00, ' '}, {'A', 'A'},  {'~', '~'},  {0xFF, ' '},
    };
    for (const StandIn& c : stand_ins)
        EXPECT_EQ(cp437::ascii_fallback(c.byte), c.stand_in) << int(c.byte);
    for (int byte = 0; byte < 256; ++byte) {
        char stand_in = cp437::ascii_fallback(static_cast<uint8_t>(byte));
        EXPECT_TRUE(stand_in >= 0x20 && stand_in < 0x7F) << byte;  // never a control byte
    }
}

TEST(AnsiWriter, AttributeSaysWhetherItWroteAndRemembersTheColours) {
    Capture capture(true);
    EXPECT_EQ(capture.writer.current_attribute(), ansi::OWN_COLOURS);
    EXPECT_TRUE(capture.writer.attribute(0x70));
    EXPECT_EQ(capture.writer.current_attribute(), 0x70);
    EXPECT_FALSE(capture.writer.attribute(0x70));
    capture.writer.forget_attribute();
    EXPECT_EQ(capture.writer.current_attribute(), ansi::OWN_COLOURS);
    EXPECT_TRUE(capture.writer.attribute(0x70));
}

TEST(AnsiWriter, NothingReachesTheSinkBeforeAFlush) {
    Capture capture(true);
    capture.writer.text("held");
    capture.writer.cursor_to(3, 4);
    EXPECT_EQ(capture.bytes, "");
    EXPECT_EQ(capture.writer.pending(), 10u);
    EXPECT_EQ(capture.sent(), "held\x1b[4;5H");
    EXPECT_EQ(capture.writer.pending(), 0u);
}

TEST(AnsiWriter, AFullBufferGoesToTheSinkInOrder) {
    Capture capture(true);
    std::string expected;
    for (size_t i = 0; expected.size() < 3 * ansi::WRITER_BUFFER_SIZE; ++i) {
        std::string piece = std::to_string(i) + ",";
        capture.writer.text(piece.c_str());
        expected += piece;
        ASSERT_LE(capture.writer.pending(), ansi::WRITER_BUFFER_SIZE);
    }
    EXPECT_GE(capture.bytes.size(), 2 * ansi::WRITER_BUFFER_SIZE - 16);
    EXPECT_EQ(capture.sent(), expected);
}

TEST(AnsiWriter, BytesLargerThanTheBufferGoStraightThroughAfterWhatWasHeld) {
    Capture capture(true);
    capture.writer.text("first ");
    std::string big(ansi::WRITER_BUFFER_SIZE + 10, 'x');
    capture.writer.bytes(big.data(), big.size());
    EXPECT_EQ(capture.bytes, "first " + big);
    capture.writer.text(" last");
    EXPECT_EQ(capture.sent(), "first " + big + " last");
}

}  // namespace
