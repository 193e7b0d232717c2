#include "console/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "common/text.h"
#include "console/console_globals.h"

namespace {

using strings::JUSTIFY_CENTRE;
using strings::JUSTIFY_LEFT;
using strings::JUSTIFY_RIGHT;

// Runs an in-place routine on a copy of `input` in a buffer with a guard
// byte pattern behind it, and gives back the text and the routine's result.
struct Outcome {
    std::string text;
    int result;
    bool guard_intact;
};

constexpr int BUFFER = 64;
constexpr char GUARD = '#';

Outcome run(const std::string& input, const std::function<int(char*)>& routine) {
    char buffer[BUFFER + 8];
    std::memset(buffer, GUARD, sizeof buffer);
    std::memcpy(buffer, input.c_str(), input.size() + 1);
    int result = routine(buffer);
    bool intact = true;
    for (int i = BUFFER; i < BUFFER + 8; ++i) intact = intact && buffer[i] == GUARD;
    return Outcome{buffer, result, intact};
}

struct Case {
    const char* what;
    std::string input;
    std::function<int(char*)> routine;
    std::string expected;
    int expected_result;  // -1: the routine gives nothing to compare
};

class TextRoutines : public ::testing::TestWithParam<Case> {};

TEST_P(TextRoutines, GiveTheStatedText) {
    const Case& c = GetParam();
    Outcome outcome = run(c.input, c.routine);
    EXPECT_EQ(outcome.text, c.expected) << c.what;
    if (c.expected_result != -1) {
        EXPECT_EQ(outcome.result, c.expected_result) << c.what;
    }
    EXPECT_TRUE(outcome.guard_intact) << c.what;
}

int justify_from(char* dest, int mode, const char* src, int width) {
    strings::justify(mode, dest, src, width);
    return static_cast<int>(std::strlen(dest));
}

const Case CASES[] = {
    {"trim_blanks both ends", "  \tab c \t", [](char* s) { return strings::trim_blanks(s) == s; },
     "ab c", 1},
    {"trim_blanks of blanks only", "   ", [](char* s) { return strings::trim_blanks(s) == s; }, "",
     1},
    {"trim_blanks keeps inner tabs", "\ta\tb ",
     [](char* s) { return strings::trim_blanks(s) == s; }, "a\tb", 1},
    {"trim_right", "  ab \t ", [](char* s) { return text::trim_right(s) == s; }, "  ab", 1},
    {"trim_right of tabs only", "\t\t", [](char* s) { return text::trim_right(s) == s; }, "", 1},
    {"justify centre", "", [](char* d) { return justify_from(d, JUSTIFY_CENTRE, "abc", 8); },
     "  abc   ", 8},
    {"justify centre, even room", "",
     [](char* d) { return justify_from(d, JUSTIFY_CENTRE, "ab", 6); }, "  ab  ", 6},
    {"justify left", "", [](char* d) { return justify_from(d, JUSTIFY_LEFT, "abc", 8); },
     "abc     ", 8},
    {"justify right", "", [](char* d) { return justify_from(d, JUSTIFY_RIGHT, "abc", 8); },
     "     abc", 8},
    {"justify with fill character", "", [](char* d) { return justify_from(d, '*', "abc", 6); },
     "abc***", 6},
    {"justify right keeps the end", "",
     [](char* d) { return justify_from(d, JUSTIFY_RIGHT, "abcdefghij", 4); }, "ghij", 4},
    {"justify left keeps the start", "",
     [](char* d) { return justify_from(d, JUSTIFY_LEFT, "abcdefghij", 4); }, "abcd", 4},
    {"justify centre keeps the start", "",
     [](char* d) { return justify_from(d, JUSTIFY_CENTRE, "abcdefghij", 4); }, "abcd", 4},
    {"justify width 0", "", [](char* d) { return justify_from(d, JUSTIFY_LEFT, "abc", 0); }, "", 0},
    {"remove_chars", "a-b-c", [](char* s) { return strings::remove_chars(s, "-"); }, "abc", 3},
    {"remove_chars of several", "a-b+c-", [](char* s) { return strings::remove_chars(s, "+-"); },
     "abc", 3},
    {"remove_chars with an empty set", "a-b", [](char* s) { return strings::remove_chars(s, ""); },
     "a-b", 3},
    {"replace_chars", "a-b", [](char* s) { return strings::replace_chars(s, "-", '_'); }, "a_b", 3},
    {"filter_chars with a high byte", "a\x84z",
     [](char* s) { return strings::filter_chars(s, "\x84", '!'); }, "a!z", 3},
    {"strip_trailing_zeros 12.500", "12.500",
     [](char* s) { return strings::strip_trailing_zeros(s), 0; }, "12.5", -1},
    {"strip_trailing_zeros 3.000", "3.000",
     [](char* s) { return strings::strip_trailing_zeros(s), 0; }, "3", -1},
    {"strip_trailing_zeros 100", "100", [](char* s) { return strings::strip_trailing_zeros(s), 0; },
     "100", -1},
    {"strip_trailing_zeros blanks", " 2.0 ",
     [](char* s) { return strings::strip_trailing_zeros(s), 0; }, "2", -1},
    {"copy_bounded cuts", "", [](char* d) { return text::copy_bounded(d, "abcdef", 4), 0; }, "abc",
     -1},
    {"copy_bounded size 1", "xyz", [](char* d) { return text::copy_bounded(d, "abcdef", 1), 0; },
     "", -1},
    {"append_bounded cuts", "abc", [](char* d) { return text::append_bounded(d, "def", 5), 0; },
     "abcd", -1},
    {"append_bounded on a full text", "abcdef",
     [](char* d) { return text::append_bounded(d, "xyz", 4), 0; }, "abc", -1},
    {"append_bounded with room", "ab", [](char* d) { return text::append_bounded(d, "cd", 10), 0; },
     "abcd", -1},
    {"fill_chars", "", [](char* s) { return strings::fill_chars(s, 4, '-') == s; }, "---", 1},
    {"pad_right", "ab", [](char* s) { return strings::pad_right(s, 6, '.') == s; }, "ab...", 1},
    {"pad_right never shortens", "abcdef",
     [](char* s) { return strings::pad_right(s, 4, '.') == s; }, "abcdef", 1},
    {"upper_in_place plain letters", "aBz{", [](char* s) { return strings::upper_in_place(s), 0; },
     "ABZ{", -1},
    {"upper_in_place leaves German letters while off", "\x84\x94\x81",
     [](char* s) { return strings::upper_in_place(s), 0; }, "\x84\x94\x81", -1},
};

INSTANTIATE_TEST_SUITE_P(All, TextRoutines, ::testing::ValuesIn(CASES));

TEST(CharPosition, CountsFromOneAndFindsTheTerminator) {
    EXPECT_EQ(strings::char_position("abc", 'c'), 3);
    EXPECT_EQ(strings::char_position("abc", 'a'), 1);
    EXPECT_EQ(strings::char_position("abc", 'x'), 0);
    EXPECT_EQ(strings::char_position("abc", 0), 4);
    EXPECT_EQ(strings::char_position("a\xE1", 0xE1), 2);  // the byte taken as unsigned
}

TEST(RoundToStep, TakesHalvesUpwards) {
    EXPECT_DOUBLE_EQ(strings::round_to_step(2.125, 4), 2.25);
    EXPECT_DOUBLE_EQ(strings::round_to_step(2.1, 4), 2.0);
    EXPECT_DOUBLE_EQ(strings::round_to_step(2.5, 1), 3.0);
    EXPECT_DOUBLE_EQ(strings::round_to_step(-2.5, 1), -2.0);
    EXPECT_DOUBLE_EQ(strings::round_to_step(0.7, 10), 0.7);
}

class GermanLetters : public ::testing::Test {
  protected:
    void TearDown() override { reset_console_globals(); }
};

TEST_F(GermanLetters, KnownOnlyWhenEnabled) {
    EXPECT_EQ(strings::is_letter(0x84), 0);
    EXPECT_EQ(strings::to_upper(0x84), 0x84);
    EXPECT_EQ(strings::is_letter('q'), 1);
    EXPECT_EQ(strings::is_letter('Q'), 1);
    EXPECT_EQ(strings::is_letter('@'), 0);
    EXPECT_EQ(strings::is_letter('['), 0);

    strings::german_letters_enabled = 1;
    EXPECT_EQ(strings::is_letter(0x84), 1);
    EXPECT_EQ(strings::is_letter(0x9A), 1);
    EXPECT_EQ(strings::is_letter(0x85), 0);
    EXPECT_EQ(strings::to_upper(0x84), 0x8E);
    EXPECT_EQ(strings::to_upper(0x8E), 0x8E);
    EXPECT_EQ(strings::to_upper(0xE1), 0xE1);
    EXPECT_EQ(strings::to_upper(0x85), 0x85);
    char word[] = "\x84\x94\x81x";
    strings::upper_in_place(word);
    EXPECT_STREQ(word, "\x8E\x99\x9AX");
}

TEST(GermanLetterTable, HoldsThePairsAndATerminator) {
    const unsigned char expected[9] = {0x84, 0x8E, 0x94, 0x99, 0x81, 0x9A, 0xE1, 0xE1, 0};
    EXPECT_EQ(std::memcmp(strings::GERMAN_LETTERS, expected, sizeof expected), 0);
}

}  // namespace
