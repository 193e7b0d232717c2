// The quoting of text from files, disks and host names in the lines on
// standard error.
#include "platform/core/terminal_quoting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* name;
    std::string text;
    std::string utf8;   // quoted for a UTF-8 terminal
    std::string eight;  // quoted for an 8-bit terminal
};

TEST(TerminalQuoting, EscapesWhatATerminalTakesForAControl) {
    const Case cases[] = {
        {"plain DOS path", "A:\\DESIGN\\LT.DAT", "A:\\DESIGN\\LT.DAT", "A:\\DESIGN\\LT.DAT"},
        {"title sequence", "\033]2;PWNED\007", "\\033]2;PWNED\\007", "\\033]2;PWNED\\007"},
        {"NUL and DEL", std::string("a\0b\177", 4), "a\\000b\\177", "a\\000b\\177"},
        {"line ends", "one\r\ntwo\t", "one\\015\\012two\\011", "one\\015\\012two\\011"},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "DESIGN.PAR",
         "\xEF\xBB\xBF"
         "DESIGN.PAR",
         "\xEF\xBB\xBF"
         "DESIGN.PAR"},
        {"8-bit CSI",
         "a\x9b"
         "2J",
         "a\\x9b2J", "a\\x9b2J"},
        {"UTF-8 C1 CSI",
         "a\xC2\x9b"
         "2J",
         "a\\xc2\\x9b2J", "a\xC2\\x9b2J"},
        {"UTF-8 NEL and first C1", "\xC2\x85\xC2\x80", "\\xc2\\x85\\xc2\\x80",
         "\xC2\\x85\xC2\\x80"},
        {"UTF-8 letters",
         "K\xC3\xBC"
         "che \xE2\x80\xA6 \xF0\x9F\x98\x80",
         "K\xC3\xBC"
         "che \xE2\x80\xA6 \xF0\x9F\x98\x80",
         "K\xC3\xBC"
         "che \xE2\\x80\xA6 \xF0\\x9f\\x98\\x80"},
        {"NBSP is no control", "\xC2\xA0", "\xC2\xA0", "\xC2\xA0"},
        {"Latin-1 byte", "caf\xE9", "caf\\xe9", "caf\xE9"},
        {"stray continuation",
         "\x80"
         "x",
         "\\x80x", "\\x80x"},
        {"overlong slash", "\xC0\xAF", "\\xc0\\xaf", "\xC0\xAF"},
        {"overlong three bytes", "\xE0\x80\xAF", "\\xe0\\x80\\xaf", "\xE0\\x80\xAF"},
        {"surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80", "\xED\xA0\\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", "\xF4\\x90\\x80\\x80"},
        {"cut sequence at the end", "ab\xE2\x80", "ab\\xe2\\x80", "ab\xE2\\x80"},
        {"lead before an escape", "\xC3\033[", "\\xc3\\033[", "\xC3\\033["},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quoting::quote_for_terminal(c.text, true), c.utf8) << c.name;
        EXPECT_EQ(quoting::quote_for_terminal(c.text, false), c.eight) << c.name;
    }
}

// Whatever the bytes, the quoted text holds no control of either kind and
// no C1 control for a UTF-8 terminal, and quoting it again changes nothing.
TEST(TerminalQuoting, NoByteSequenceGetsThroughRaw) {
    unsigned seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int k = 0; k < 12; ++k) {
            seed = seed * 1103515245u + 12345u;
            text.push_back(static_cast<char>((seed >> 16) & 0xFF));
        }
        for (bool utf8 : {true, false}) {
            std::string quoted = quoting::quote_for_terminal(text, utf8);
            for (size_t at = 0; at < quoted.size(); ++at) {
                unsigned char byte = static_cast<unsigned char>(quoted[at]);
                ASSERT_FALSE(byte < 0x20 || byte == 0x7F) << round;
                bool eight_bit_control = byte >= 0x80 && byte <= 0x9F;
                ASSERT_FALSE(!utf8 && eight_bit_control) << round;
                bool c1_pair = utf8 && byte == 0xC2 && at + 1 < quoted.size() &&
                               static_cast<unsigned char>(quoted[at + 1]) <= 0x9F &&
                               static_cast<unsigned char>(quoted[at + 1]) >= 0x80;
                ASSERT_FALSE(c1_pair) << round;
            }
            // Quoting what is already quoted changes nothing more.
            EXPECT_EQ(quoting::quote_for_terminal(quoted, utf8), quoted) << round;
        }
    }
}

}  // namespace
