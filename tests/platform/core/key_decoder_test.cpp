// The key decoder: terminal bytes to the console's key bytes and mouse
// reports, as tables of inputs (read by read, to show split sequences).
#include "platform/core/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What one run of decode gives. A key with no character of its own takes two entries in keys, 0
// and then its scan code, so Up is {0, 72}. Keys and reports are collected apart, so a test can't
// see from here whether a report came before or after a key.
struct Decoded {
    std::vector<int> keys;
    std::vector<term::MouseReport> mice;
};

// Feeds each chunk as one read; at the end the caller's wait for a further
// byte runs out (flush), as it does on a terminal after about 50 ms. The
// settings default to a terminal's.
Decoded decode(const std::vector<std::string>& reads, bool utf8 = true, bool keep_nul = false,
               bool alt_keys = true, bool wheel_keys = false) {
    term::KeyDecoder decoder;
    term::decoder_init(&decoder, utf8, keep_nul, alt_keys);
    // decoder_init has no parameter for the wheel, so the field is set by hand, and after the call
    // so that setting up the decoder can't undo it.
    decoder.wheel_keys = wheel_keys;
    Decoded out;
    for (const std::string& chunk : reads) {
        // The size goes along with the pointer, so a NUL inside a chunk is fed like another byte;
        // cases with one build their string with an explicit length.
        term::decoder_feed(&decoder, reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size());
        // Reports are drained after each read, but keys stay queued until the last one, so all
        // keys of one case have to fit in the decoder's queue together.
        term::MouseReport report;
        while (term::decoder_pop_mouse(&decoder, &report)) out.mice.push_back(report);
    }
    // Without this step an unfinished start would never show: a lone Esc becomes 27 only here, and
    // "Esc [" becomes 27 and '['.
    if (term::decoder_pending(&decoder)) term::decoder_flush(&decoder);
    int key;
    while (term::decoder_pop_key(&decoder, &key)) out.keys.push_back(key);
    return out;
}

struct KeyCase {
    const char* name;
    // One string per read; {"\x1b", "[B"} is Down arriving in two pieces and must give the same
    // {0, 80} as in one.
    std::vector<std::string> reads;
    std::vector<int> keys;
};

class DecoderKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DecoderKeys, GivesTheConsoleKeyBytes) {
    const KeyCase& c = GetParam();
    Decoded out = decode(c.reads);
    EXPECT_EQ(out.keys, c.keys) << c.name;
    // No row may leave a report either. The old mouse form "\x1b[M !!x" is the close case: the
    // three bytes after M belong to it and vanish, and only 'x' is a key.
    EXPECT_TRUE(out.mice.empty()) << c.name;
}

// Some literals are cut in two because a hex escape takes every hex digit that follows: "\xac"
// joined to "a" would be read as one escape. Modifiers are dropped, so "\x1b[1;5A" is plain Up. An
// unfinished sequence ends differently by cause: when the wait runs out its bytes become keys, but
// a control byte discards it and is itself the key, so "\x1b[1\x02" gives just 2.
const KeyCase KEY_CASES[] = {
    {"plain letter", {"a"}, {'a'}},
    {"csi up", {"\x1b[A"}, {0, 72}},
    {"csi down", {"\x1b[B"}, {0, 80}},
    {"csi right", {"\x1b[C"}, {0, 77}},
    {"csi left", {"\x1b[D"}, {0, 75}},
    {"ss3 up (application cursor keys)", {"\x1bOA"}, {0, 72}},
    {"ss3 down", {"\x1bOB"}, {0, 80}},
    {"csi home", {"\x1b[H"}, {0, 71}},
    {"csi end", {"\x1b[F"}, {0, 79}},
    {"ss3 home", {"\x1bOH"}, {0, 71}},
    {"ss3 end", {"\x1bOF"}, {0, 79}},
    {"tilde home (linux, tmux)", {"\x1b[1~"}, {0, 71}},
    {"tilde end (linux, tmux)", {"\x1b[4~"}, {0, 79}},
    {"tilde home (rxvt)", {"\x1b[7~"}, {0, 71}},
    {"tilde end (rxvt)", {"\x1b[8~"}, {0, 79}},
    {"insert", {"\x1b[2~"}, {0, 82}},
    {"delete", {"\x1b[3~"}, {0, 83}},
    {"page up", {"\x1b[5~"}, {0, 73}},
    {"page down", {"\x1b[6~"}, {0, 81}},
    {"F1 ss3", {"\x1bOP"}, {0, 59}},
    {"F4 ss3", {"\x1bOS"}, {0, 62}},
    {"F1 tilde", {"\x1b[11~"}, {0, 59}},
    {"F5 tilde", {"\x1b[15~"}, {0, 63}},
    {"F6 tilde", {"\x1b[17~"}, {0, 64}},
    {"F10 tilde", {"\x1b[21~"}, {0, 68}},
    {"F1 linux console", {"\x1b[[A"}, {0, 59}},
    {"F5 linux console", {"\x1b[[E"}, {0, 63}},
    {"arrow with a modifier", {"\x1b[1;5A"}, {0, 72}},
    {"page down with a modifier", {"\x1b[6;2~"}, {0, 81}},
    {"split after Esc", {"\x1b", "[B"}, {0, 80}},
    {"split byte by byte", {"\x1b", "[", "1", "5", "~"}, {0, 63}},
    {"split ss3", {"\x1bO", "P"}, {0, 59}},
    {"several keys in one read", {"\x1b[A\x1b[Bq\r\x1bOH"}, {0, 72, 0, 80, 'q', 13, 0, 71}},
    {"lone Esc", {"\x1b"}, {27}},
    {"Esc then a letter is the Alt key", {"\x1bx"}, {0, 45}},
    {"two Escs", {"\x1b\x1b"}, {27, 27}},
    {"Esc [ alone", {"\x1b["}, {27, '['}},
    {"Esc before a sequence", {"\x1b\x1b[A"}, {27, 0, 72}},
    {"backspace DEL", {"\x7f"}, {8}},
    {"backspace BS", {"\b"}, {8}},
    {"Ctrl+B", {"\x02"}, {2}},
    {"enter CR", {"\r"}, {13}},
    {"enter LF", {"\n"}, {13}},
    {"CR LF is one enter", {"\r\n"}, {13}},
    {"CR LF split across reads", {"\r", "\n"}, {13}},
    {"two LFs", {"\n\n"}, {13, 13}},
    {"two CRs", {"\r\r"}, {13, 13}},
    {"CR LF LF", {"\r\n\n"}, {13, 13}},
    {"keypad enter (application mode)", {"\x1bOM"}, {13}},
    {"keypad digit (application mode)", {"\x1bOq"}, {'1'}},
    {"NUL typed on a terminal is dropped", {std::string("\0a", 2)}, {'a'}},
    {"umlaut", {"\xc3\xa4"}, {0x84}},
    {"e acute", {"\xc3\xa9"}, {0x82}},
    {"sharp s", {"\xc3\x9f"}, {0xE1}},
    {"shade block", {"\xe2\x96\x91"}, {0xB0}},
    {"utf-8 split across reads", {"\xc3", "\xa4"}, {0x84}},
    {"character code page 437 lacks",
     {"\xe2\x82\xac"
      "a"},
     {'a'}},
    {"glyph of a control byte is not a key", {"\xe2\x98\xba"}, {}},
    {"broken utf-8 keeps the next byte",
     {"\xc3"
      "A"},
     {'A'}},
    {"stray continuation byte",
     {"\xa4"
      "b"},
     {'b'}},
    {"overlong form",
     {"\xc0\x80"
      "c"},
     {'c'}},
    {"F12 is not a key of the programs", {"\x1b[24~"}, {}},
    {"device attributes answer swallowed",
     {"\x1b[?1;2c"
      "z"},
     {'z'}},
    {"bracketed paste marks swallowed", {"\x1b[200~ab\x1b[201~"}, {'a', 'b'}},
    {"back tab swallowed", {"\x1b[Z"}, {}},
    {"overlong parameters swallowed", {"\x1b[" + std::string(40, '1') + "A" + "k"}, {'k'}},
    {"legacy mouse report swallowed", {"\x1b[M !!x"}, {'x'}},
    {"sequence broken by a control byte", {"\x1b[1\x02"}, {2}},
};

// Tests are numbered by the row's position, so a row put in the middle renumbers those after it;
// the name field appears only in failure messages.
INSTANTIATE_TEST_SUITE_P(Table, DecoderKeys, ::testing::ValuesIn(KEY_CASES));

// Esc in front of a byte, with the Alt setting on (a terminal) and off (a
// pipe, where Esc then "y" is two keys).
struct AltCase {
    const char* name;
    std::vector<std::string> reads;
    // Expected with UTF-8 decoding and Alt keys on and NUL dropped.
    std::vector<int> terminal_keys;
    // Expected with UTF-8 decoding and Alt keys off and NUL kept.
    std::vector<int> pipe_keys;
};

class DecoderAlt : public ::testing::TestWithParam<AltCase> {};

// Both calls start from a fresh decoder, so nothing pending from the first can reach the second.
TEST_P(DecoderAlt, EscBeforeAByteWithEachSetting) {
    const AltCase& c = GetParam();
    EXPECT_EQ(decode(c.reads, true, false, true).keys, c.terminal_keys) << c.name;
    EXPECT_EQ(decode(c.reads, false, true, false).keys, c.pipe_keys) << c.name;
}

// The octal \033 stands before 'a', 'b' and the digits, since an octal escape ends after three
// digits while "\x1ba" would swallow the letter. With Alt on, an Esc followed by a control byte,
// DEL or another Esc is still a key of its own, but before a printable byte without an Alt code
// both are lost: "\x1b,k" gives only 'k'.
const AltCase ALT_CASES[] = {
    {"Alt+Y", {"\x1by"}, {0, 21}, {27, 'y'}},
    {"Alt+X", {"\x1bx"}, {0, 45}, {27, 'x'}},
    {"Alt+Q, first of the top row", {"\x1bq"}, {0, 16}, {27, 'q'}},
    {"Alt+P, last of the top row", {"\x1bp"}, {0, 25}, {27, 'p'}},
    {"Alt+A", {"\033a"}, {0, 30}, {27, 'a'}},
    {"Alt+L", {"\x1bl"}, {0, 38}, {27, 'l'}},
    {"Alt+Z", {"\x1bz"}, {0, 44}, {27, 'z'}},
    {"Alt+M", {"\x1bm"}, {0, 50}, {27, 'm'}},
    {"Alt+o is not SS3", {"\x1bo"}, {0, 24}, {27, 'o'}},
    {"upper case gives the lower-case letter's code", {"\x1bY"}, {0, 21}, {27, 'Y'}},
    {"Alt+1", {"\0331"}, {0, 120}, {27, '1'}},
    {"Alt+9", {"\0339"}, {0, 128}, {27, '9'}},
    {"Alt+0", {"\0330"}, {0, 129}, {27, '0'}},
    {"Alt+-", {"\x1b-"}, {0, 130}, {27, '-'}},
    {"Alt+=", {"\x1b="}, {0, 131}, {27, '='}},
    {"split across reads", {"\x1b", "y"}, {0, 21}, {27, 'y'}},
    {"punctuation after Esc gives nothing", {"\x1b,k"}, {'k'}, {27, ',', 'k'}},
    {"a blank after Esc gives nothing", {"\x1b "}, {}, {27, ' '}},
    {"tilde after Esc gives nothing", {"\x1b~"}, {}, {27, '~'}},
    {"Esc then Enter is Esc and Enter", {"\x1b\r"}, {27, 13}, {27, 13}},
    {"Esc then Ctrl+B", {"\x1b\x02"}, {27, 2}, {27, 2}},
    {"Esc then DEL is Esc and backspace", {"\x1b\x7f"}, {27, 8}, {27, 8}},
    {"Esc Esc y: Esc, then Alt+Y", {"\x1b\x1by"}, {27, 0, 21}, {27, 27, 'y'}},
    {"Esc Esc alone", {"\x1b\x1b"}, {27, 27}, {27, 27}},
    {"Esc [ stays a sequence", {"\x1b[A"}, {0, 72}, {0, 72}},
    {"Esc O stays a sequence", {"\x1bOB"}, {0, 80}, {0, 80}},
    {"letters around an Alt key", {"a\033bc"}, {'a', 0, 48, 'c'}, {'a', 27, 'b', 'c'}},
};

INSTANTIATE_TEST_SUITE_P(Table, DecoderAlt, ::testing::ValuesIn(ALT_CASES));

// A plain test may share the suite name, because the table's tests are registered under
// Table/DecoderAlt.
TEST(DecoderAlt, ScanCodesOfTheWholeKeyboard) {
    const char* letters = "abcdefghijklmnopqrstuvwxyz";
    // In alphabetical order, while the codes run along the keyboard rows: 16 to 25 for q to p, 30
    // to 38 for a to l, 44 to 50 for z to m. So 'e', third in the top row, has 18 at index 4.
    const int scans[] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(term::alt_scan_code(static_cast<uint8_t>(letters[i])), scans[i]) << letters[i];
        EXPECT_EQ(term::alt_scan_code(static_cast<uint8_t>(letters[i] - 'a' + 'A')), scans[i]);
    }
    // The list holds plain chars; the uint8_t loop variable turns '\x84' into 0x84 even where char
    // is signed. A result of 0 means the byte has no Alt code.
    for (uint8_t byte : {'!', '[', ' ', '~', '\0', '\x1b', '\x84'})
        EXPECT_EQ(term::alt_scan_code(byte), 0) << int(byte);
}

// Wheel notches with the wheel setting on are Up and Down keys in order
// with the other keys; with it off they stay mouse reports.
TEST(DecoderWheel, NotchesAreArrowKeysWhenAsked) {
    // Code 65 is a notch down and 64 one up; 81 is 65 plus 16, the Ctrl bit of the xterm mouse
    // protocol, and still counts as down. The second read opens with a notch, so the order must
    // also hold between reads.
    std::vector<std::string> reads = {"a\x1b[<65;3;4M\x1b[<64;3;4M",
                                      "\x1b[<65;3;4Mb\x1b[<81;3;4M\x1b[<35;3;5M"};
    Decoded keys = decode(reads, true, false, true, true);
    EXPECT_EQ(keys.keys, (std::vector<int>{'a', 0, 80, 0, 72, 0, 80, 'b', 0, 80}));
    // Fatal on a wrong count, because the next check indexes the first report.
    ASSERT_EQ(keys.mice.size(), 1u);  // the motion stays a report
    EXPECT_EQ(keys.mice[0].code, 35);
    Decoded reports = decode(reads, true, false, true, false);
    EXPECT_EQ(reports.keys, (std::vector<int>{'a', 'b'}));
    EXPECT_EQ(reports.mice.size(), 5u);
    // A horizontal wheel is no Up or Down.
    Decoded sideways = decode({"\x1b[<66;3;4M\x1b[<67;3;4M"}, true, false, true, true);
    EXPECT_TRUE(sideways.keys.empty());
    EXPECT_EQ(sideways.mice.size(), 2u);
}

TEST(DecoderPipe, BytesAreKeysAsTheyAre) {
    // Without UTF-8 decoding (a pipe), upper-half bytes are code page 437
    // bytes; NUL stays a key.
    Decoded out = decode({std::string("\x84\xe1\0\x48", 4)}, false, true, false);
    // With UTF-8 decoding on, 0x84 would be a stray continuation byte and give no key. The last
    // two values are the same pair as Up, since 0x48 is 72: keeping NUL lets a pipe send such keys
    // directly.
    EXPECT_EQ(out.keys, (std::vector<int>{0x84, 0xE1, 0, 0x48}));
    // CR LF is folded into one Enter on a pipe too, and a bare LF is also 13.
    Decoded lines = decode({"y\r\nn\n"}, false, true, false);
    EXPECT_EQ(lines.keys, (std::vector<int>{'y', 13, 'n', 13}));
}

// Drives the decoder by hand, since decode would flush the waiting Esc before it could be
// observed.
TEST(DecoderPending, EscWaitsForTheNextByteOnly) {
    term::KeyDecoder decoder;
    term::decoder_init(&decoder, true, false, true);
    const uint8_t esc = 0x1B;
    term::decoder_feed(&decoder, &esc, 1);
    EXPECT_TRUE(term::decoder_pending(&decoder));
    // Starts without a value, so each comparison below comes after an ASSERT_TRUE on the pop that
    // fills it.
    int key;
    EXPECT_FALSE(term::decoder_pop_key(&decoder, &key));
    const uint8_t rest[] = {'[', 'B'};
    term::decoder_feed(&decoder, rest, 2);
    EXPECT_FALSE(term::decoder_pending(&decoder));
    ASSERT_TRUE(term::decoder_pop_key(&decoder, &key));
    EXPECT_EQ(key, 0);
    ASSERT_TRUE(term::decoder_pop_key(&decoder, &key));
    EXPECT_EQ(key, 80);
    EXPECT_FALSE(term::decoder_pop_key(&decoder, &key));
}

struct MouseCase {
    const char* name;
    std::vector<std::string> reads;
    std::vector<int> keys;
    // These describe the last report of the case. The numbers are kept as sent, with no shift to
    // zero: "\x1b[<2;80;25m" gives 2, 80 and 25.
    int code, column, row;
    // Told by the final letter alone: 'm' is a release, 'M' is not.
    bool release;
    size_t reports;
};

class DecoderMouse : public ::testing::TestWithParam<MouseCase> {};

TEST_P(DecoderMouse, ReportsAreConsumedNeverKeys) {
    const MouseCase& c = GetParam();
    Decoded out = decode(c.reads);
    EXPECT_EQ(out.keys, c.keys) << c.name;
    // Fatal, because back() on an empty vector is undefined. For the same reason a row has to
    // expect at least one report.
    ASSERT_EQ(out.mice.size(), c.reports) << c.name;
    const term::MouseReport& last = out.mice.back();
    EXPECT_EQ(last.code, c.code) << c.name;
    EXPECT_EQ(last.column, c.column) << c.name;
    EXPECT_EQ(last.row, c.row) << c.name;
    EXPECT_EQ(last.release, c.release) << c.name;
}

// In the row split inside the numbers, the digits 1 and 2 come in different reads and must join
// into column 12.
const MouseCase MOUSE_CASES[] = {
    {"motion", {"\x1b[<35;10;5M"}, {}, 35, 10, 5, false, 1},
    {"left press", {"\x1b[<0;1;1M"}, {}, 0, 1, 1, false, 1},
    {"right release", {"\x1b[<2;80;25m"}, {}, 2, 80, 25, true, 1},
    {"wheel down", {"\x1b[<65;3;4M"}, {}, 65, 3, 4, false, 1},
    {"split inside the numbers", {"\x1b[<0;1", "2;3M"}, {}, 0, 12, 3, false, 1},
    {"split after Esc", {"\x1b", "[<35;2;2M"}, {}, 35, 2, 2, false, 1},
    {"between keys", {"a\x1b[<35;1;1Mb"}, {'a', 'b'}, 35, 1, 1, false, 1},
    {"many in one read", {"\x1b[<35;1;1M\x1b[<35;1;2M\x1b[<35;1;3M"}, {}, 35, 1, 3, false, 3},
    {"beside arrow keys", {"\x1b[<35;4;4M\x1b[A"}, {0, 72}, 35, 4, 4, false, 1},
};

INSTANTIATE_TEST_SUITE_P(Table, DecoderMouse, ::testing::ValuesIn(MOUSE_CASES));

TEST(DecoderMouse, MalformedReportIsNeitherKeyNorReport) {
    // Two numbers, then four, then three with a wrong final letter. The 'k' behind them shows that
    // the decoder has returned to plain keys.
    Decoded out =
        decode({"\x1b[<35;1M\x1b[<1;2;3;4M\x1b[<1;2;3X"
                "k"});
    EXPECT_EQ(out.keys, (std::vector<int>{'k'}));
    EXPECT_TRUE(out.mice.empty());
}

// Three rounds push 900 keys through one decoder, so its read position wraps if the queue is
// shorter than that; each single round has to fit whole.
TEST(DecoderQueue, KeepsKeysInOrderAcrossTheRingEnd) {
    term::KeyDecoder decoder;
    term::decoder_init(&decoder, true, false, true);
    int key;
    // Walk the ring's head round its end and check order and room.
    for (int round = 0; round < 3; ++round) {
        std::string text;
        // Each round starts one letter later ('a', 'b', 'c'), so keys left from the round before
        // would not match.
        for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>('a' + (i + round) % 26));
        term::decoder_feed(&decoder, reinterpret_cast<const uint8_t*>(text.data()), text.size());
        // Exact in each round, so it also proves that popped keys give their room back.
        EXPECT_EQ(term::decoder_key_room(&decoder), term::DECODER_KEY_QUEUE - 300);
        for (int i = 0; i < 300; ++i) {
            ASSERT_TRUE(term::decoder_pop_key(&decoder, &key));
            ASSERT_EQ(key, 'a' + (i + round) % 26);
        }
    }
    EXPECT_FALSE(term::decoder_pop_key(&decoder, &key));
}

}  // namespace
