// The shared byte-string routines: the bounded copy and append at the edges
// of their size (nothing, the terminator only, an exact fit, too long), the
// ASCII upper case, the separator test and the joining of a directory and a
// name.
#include "common/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

constexpr int BUFFER = 16;
constexpr char GUARD = '#';

// A buffer filled with guard bytes, then given its starting text (with its
// terminator) when there is one.
struct Buffer {
    char bytes[BUFFER];

    explicit Buffer(const char* start) {
        std::memset(bytes, GUARD, sizeof bytes);
        if (start != nullptr) std::memcpy(bytes, start, std::strlen(start) + 1);
    }
    // The first byte from `from` on that is no longer a guard byte, or -1.
    int first_touched(int from) const {
        for (int i = from; i < BUFFER; ++i)
            if (bytes[i] != GUARD) return i;
        return -1;
    }
};

using Routine = void (*)(char* dest, const char* src, int size);

struct CopyCase {
    const char* what;
    const char* start;  // the text in dest before the call; nullptr: guard bytes only
    const char* src;
    int size;
    const char* expected;  // nullptr: dest is left as it was
    int untouched_from;    // no byte from here on may be written
};

// A failing case is named by what it shows.
void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.what; }

// Runs the routine on one case: dest holds the expected text (or all it
// held), and nothing at or past untouched_from is written.
void check(Routine routine, const CopyCase& c) {
    Buffer buffer(c.start);
    Buffer before = buffer;
    routine(buffer.bytes, c.src, c.size);
    if (c.expected == nullptr)
        EXPECT_EQ(std::memcmp(buffer.bytes, before.bytes, BUFFER), 0) << c.what;
    else
        EXPECT_EQ(std::string(buffer.bytes), c.expected) << c.what;
    int touched = buffer.first_touched(c.untouched_from);
    EXPECT_EQ(touched, -1) << c.what << ": byte " << touched << " was written";
}

const CopyCase COPIES[] = {
    {"size 0 writes nothing", nullptr, "abc", 0, nullptr, 0},
    {"a negative size writes nothing", nullptr, "abc", -3, nullptr, 0},
    {"size 1 leaves the terminator only", nullptr, "abc", 1, "", 1},
    {"an exact fit is copied whole", nullptr, "abc", 4, "abc", 4},
    {"an overlong text is cut to size - 1", nullptr, "abcdef", 3, "ab", 3},
    {"a short text stops at its terminator", nullptr, "ab", 10, "ab", 3},
    {"an empty text gives an empty one", nullptr, "", 5, "", 1},
    {"bytes of 0x80 and above are copied as they are", nullptr, "\x84\xE1\xFF", 8, "\x84\xE1\xFF",
     4},
};

const CopyCase APPENDS[] = {
    {"size 0 writes nothing", "ab", "cd", 0, nullptr, 3},
    {"size 1 leaves the terminator only", "ab", "cd", 1, "", 3},
    {"an exact fit is appended whole", "ab", "cd", 5, "abcd", 5},
    {"an overlong text is cut to size - 1 in all", "ab", "cdef", 5, "abcd", 5},
    {"a full dest stays as it is", "abcd", "x", 5, "abcd", 5},
    {"a dest longer than the size is cut to size - 1", "abcdef", "x", 4, "abc", 7},
    {"an empty dest takes a cut copy", "", "xyz", 3, "xy", 3},
    {"an empty text changes nothing", "ab", "", 8, "ab", 3},
    {"a dest with no terminator in the size is terminated at its end", nullptr, "x", 4, "###", 4},
};

class BoundedCopy : public ::testing::TestWithParam<CopyCase> {};
class BoundedAppend : public ::testing::TestWithParam<CopyCase> {};

TEST_P(BoundedCopy, CopiesWithinTheSizeAndTerminates) { check(text::copy_bounded, GetParam()); }
TEST_P(BoundedAppend, AppendsWithinTheSizeAndTerminates) {
    check(text::append_bounded, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundedCopy, ::testing::ValuesIn(COPIES));
INSTANTIATE_TEST_SUITE_P(Cases, BoundedAppend, ::testing::ValuesIn(APPENDS));

TEST(AsciiUpper, ChangesOnlyTheLettersAToZ) {
    const char LOWER[] = "abcdefghijklmnopqrstuvwxyz";
    const char UPPER[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int c = 0; c < 256; ++c) {
        const char* at = c != 0 ? std::strchr(LOWER, c) : nullptr;
        int expected = at != nullptr ? UPPER[at - LOWER] : c;
        EXPECT_EQ(text::ascii_upper(c), expected) << "byte " << c;
    }
}

TEST(AsciiUpper, LeavesTheNeighboursOfTheLettersAndHighBytes) {
    struct Case {
        int c;
        int expected;
    };
    const Case cases[] = {
        {'a', 'A'},   {'z', 'Z'},   {'m', 'M'},   {'`', '`'}, {'{', '{'},   {'@', '@'},
        {'[', '['},   {'A', 'A'},   {'Z', 'Z'},   {'5', '5'}, {0x84, 0x84}, {0x81, 0x81},
        {0xE1, 0xE1}, {0xFF, 0xFF}, {0x80, 0x80}, {0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(text::ascii_upper(c.c), c.expected) << "byte " << c.c;
}

TEST(AsciiUpper, LeavesHighBytesHeldInASignedChar) {
    // A byte of 0x80 or above in a plain char arrives negative.
    for (int byte = 0x80; byte < 0x100; ++byte) {
        char c = static_cast<char>(byte);
        EXPECT_EQ(static_cast<char>(text::ascii_upper(c)), c) << "byte " << byte;
    }
}

TEST(AsciiUpper, TheCharFormAgreesWithTheIntFormOnEveryByte) {
    for (int byte = 0; byte < 0x100; ++byte) {
        char c = static_cast<char>(byte);
        int expected = text::ascii_upper(byte);
        EXPECT_EQ(static_cast<unsigned char>(text::ascii_upper(c)), expected) << "byte " << byte;
    }
}

TEST(Separator, IsABackslashOrASlash) {
    struct Case {
        int c;
        bool expected;
    };
    const Case cases[] = {
        {'\\', true}, {'/', true},  {':', false}, {'|', false},
        {'.', false}, {'a', false}, {0, false},   {0x5C + 0x80, false},
    };
    for (const Case& c : cases) EXPECT_EQ(text::is_separator(c.c), c.expected) << "byte " << c.c;
}

TEST(JoinPath, PutsOneBackslashBetweenDirectoryAndName) {
    struct Case {
        const char* directory;
        const char* name;
        int size;
        const char* expected;  // nullptr: does not fit, dest left as it was
    };
    const Case cases[] = {
        {"C:\\X", "Y", BUFFER, "C:\\X\\Y"},
        {"C:\\X\\", "Y", BUFFER, "C:\\X\\Y"},
        {"C:/X/", "Y", BUFFER, "C:/X/Y"},
        {"B:", "NAME", BUFFER, "B:NAME"},
        {"", "NAME", BUFFER, "NAME"},
        {"\\", "ROOT.BAT", BUFFER, "\\ROOT.BAT"},
        {"DIR", "", BUFFER, "DIR\\"},
        {"C:\\X", "Y", 7, "C:\\X\\Y"},  // an exact fit: six characters and the terminator
        {"C:\\X", "Y", 6, nullptr},
        {"C:\\X", "Y", 0, nullptr},
        {"C:\\X", "Y", -1, nullptr},
    };
    for (const Case& c : cases) {
        Buffer buffer(nullptr);
        Buffer before = buffer;
        bool fits = text::join_path(buffer.bytes, c.directory, c.name, c.size);
        std::string what = std::string(c.directory) + " and " + c.name + " in " +
                           std::to_string(c.size) + " bytes";
        EXPECT_EQ(fits, c.expected != nullptr) << what;
        if (c.expected != nullptr) {
            EXPECT_EQ(std::string(buffer.bytes), c.expected) << what;
            int size = static_cast<int>(std::strlen(c.expected)) + 1;
            EXPECT_EQ(buffer.first_touched(size), -1) << what << ": written past the path";
        } else {
            EXPECT_EQ(std::memcmp(buffer.bytes, before.bytes, BUFFER), 0) << what;
        }
    }
}

TEST(JoinPath, JoinsIntoTheDirectoryItself) {
    Buffer buffer("A:\\DIR");
    ASSERT_TRUE(text::join_path(buffer.bytes, buffer.bytes, "F.TXT", BUFFER));
    EXPECT_EQ(std::string(buffer.bytes), "A:\\DIR\\F.TXT");
}

}  // namespace
