// DOS names: which are valid, and the wildcard match of directory searches.
#include "platform/core/dos_names.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text.h"

namespace {

struct MatchCase {
    const char* pattern;
    const char* name;
    bool matches;
};

TEST(NamesMatch, WildcardTable) {
    const MatchCase cases[] = {
        {"*.*", "LIBRARY", true},  // a name without extension
        {"*.*", "LIBRARY.OLD", true},
        {"*", "LIBRARY.OLD", true},  // no dot: the extension pattern is "*"
        {"PD*.DAT", "PDOAK.DAT", true},
        {"PD*.DAT", "PD.DAT", true},
        {"PD*.DAT", "PE1.DAT", false},
        {"PD*.DAT", "PDOAK.DA", false},
        {"PD*.DAT", "PDOAK", false},
        {"LIBRARY*", "LIBRARY", true},
        {"LIBRARY*", "LIBRARY2", true},
        {"LIBRARY*", "LIBRARY.OLD", true},
        {"LIBRARY*", "LIBRARY.TXT", true},
        {"LIBRARY*.", "LIBRARY", true},
        {"LIBRARY*.", "LIBRARY2", true},
        {"LIBRARY*.", "LIBRARY.OLD", false},  // empty extension pattern
        {"LIBRAR?", "LIBRARY", true},
        {"LIBRAR?", "LIBRAR", true},  // '?' at the end of a part: nothing
        {"LIBRAR??", "LIBRAR", true},
        {"LIBRAR?", "LIBRARY2", false},
        {"A?C", "AC", false},  // '?' inside a part needs a character
        {"A?C", "ABC", true},
        {"*.D?T", "X.DT", false},
        {"*.DA?", "X.DA", true},
        {"*.??", "X", true},
        {"pd*.dat", "PDOAK.DAT", true},  // letters in either case
        {"PD*.DAT", "pdoak.dat", true},
        {"*A.TXT", "ZZZ.TXT", true},  // '*' takes the rest of its part
        {"MANUFACT.DAT", "MANUFACT.DAT", true},
        {"MANUFACT.DAT", "MANUFACT.DAX", false},
        {"MANUFACTURER.DAT", "MANUFACT.DAT", true},  // 8 places for the name
        {"X.DATA", "X.DAT", true},                   // 3 for the extension
        {"*.", "README", true},
        {"*.", "README.TXT", false},
        {"?", "A", true},
        {"?", "AB", false},
        {"*.APL", "RANGE.APL", true},
        {"*.AGH", "CHAIR.AG", false},
    };
    for (const MatchCase& c : cases) {
        EXPECT_EQ(dos::wildcard_match(c.pattern, c.name), c.matches)
            << c.pattern << " against " << c.name;
    }
}

// Both rules for a pattern without a dot, against names with and without
// an extension.
TEST(NamesMatch, PatternWithoutDotTableForBothRules) {
    struct RuleCase {
        const char* pattern;
        const char* name;
        bool programs;  // the programs' searches
        bool command;   // the command processor's (DOS's FCB reading)
    };
    const RuleCase cases[] = {
        {"A*", "A", true, true},
        {"A*", "ABC.TXT", true, false},
        {"*", "README", true, true},
        {"*", "README.TXT", true, false},
        {"*.", "README", true, true},
        {"*.", "README.TXT", false, false},
        {"*.*", "README", true, true},
        {"*.*", "README.TXT", true, true},
        {"README", "README", true, true},
        {"README", "README.TXT", false, false},  // a plain name names itself only
        {"README", "READMEX", false, false},
        {"README.", "README", true, true},
        {"README.", "README.TXT", false, false},
        {"????????.???", "README", true, true},
        {"????????.???", "README.TXT", true, true},
        {"????????.???", "LONGNAME.EXT", true, true},
        {"README*", "README.TXT", true, false},
        {"README*", "README2", true, true},
        {"DESIGN", "DESIGN.BAT", false, false},
        {"LIBRARY*", "LIBRARY.OLD", true, false},
        {"LIBRARY*.", "LIBRARY.OLD", false, false},
    };
    for (const RuleCase& c : cases) {
        EXPECT_EQ(dos::wildcard_match(c.pattern, c.name), c.programs)
            << c.pattern << " against " << c.name << ", the programs' rule";
        EXPECT_EQ(dos::wildcard_match(c.pattern, c.name, dos::NoDotRule::NO_EXTENSION), c.command)
            << c.pattern << " against " << c.name << ", the command processor's rule";
    }
}

// The match as DOS does it on its 11-place form: each part padded with
// blanks, '*' filling the rest of its part with '?', and '?' matching any
// place, a blank included. A pattern without a dot has a blank extension
// (the FCB reading); under the programs' rule one with a wildcard has "*".
std::string fcb_form(const std::string& text, bool pattern, dos::NoDotRule rule) {
    size_t dot = text.rfind('.');
    std::string name = dot == std::string::npos ? text : text.substr(0, dot);
    bool any_extension = pattern && rule == dos::NoDotRule::WILDCARD_ANY_EXTENSION &&
                         text.find_first_of("*?") != std::string::npos;
    std::string extension = dot != std::string::npos ? text.substr(dot + 1)
                            : any_extension          ? "*"
                                                     : "";
    auto place = [](const std::string& part, size_t places) {
        std::string out;
        for (char c : part) {
            if (out.size() == places) break;
            if (c == '*') {
                out.append(places - out.size(), '?');
                break;
            }
            out += text::ascii_upper(c);
        }
        out.append(places - out.size(), ' ');
        return out;
    };
    return place(name, 8) + place(extension, 3);
}

bool fcb_match(const std::string& pattern, const std::string& name, dos::NoDotRule rule) {
    std::string p = fcb_form(pattern, true, rule), n = fcb_form(name, false, rule);
    for (size_t i = 0; i < 11; ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

TEST(NamesMatch, AgreesWithTheElevenPlaceFormOnRandomPatterns) {
    const char pattern_chars[] = "ab?*.";
    const char name_chars[] = "aAbB";
    unsigned seed = 12345;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    int checked = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string pattern;
        for (unsigned i = 0, n = 1 + next(12); i < n; ++i) pattern += pattern_chars[next(5)];
        std::string name;
        for (unsigned i = 0, n = 1 + next(8); i < n; ++i) name += name_chars[next(4)];
        if (next(2) != 0) {
            name += '.';
            for (unsigned i = 0, n = 1 + next(3); i < n; ++i) name += name_chars[next(4)];
        }
        if (!dos::name_valid(name.c_str())) continue;
        ++checked;
        for (dos::NoDotRule rule :
             {dos::NoDotRule::WILDCARD_ANY_EXTENSION, dos::NoDotRule::NO_EXTENSION}) {
            ASSERT_EQ(dos::wildcard_match(pattern.c_str(), name.c_str(), rule),
                      fcb_match(pattern, name, rule))
                << pattern << " against " << name << ", rule " << static_cast<int>(rule);
        }
    }
    EXPECT_GT(checked, 10000);
}

struct NameCase {
    const char* name;
    bool valid;
};

TEST(NamesMatch, ValidNamesTable) {
    const NameCase cases[] = {
        {"A", true},        {"ABCDEFGH", true},      {"ABCDEFGHI", false}, {"ABCDEFGH.TXT", true},
        {"A.TXTX", false},  {"A.", false},           {".TXT", false},      {"", false},
        {"A.B.C", false},   {"lower.txt", true},     {"TEMP.$$$", true},   {"`!#$%&'(", true},
        {")-@^_{}~", true}, {"\x80\xff.\x9a", true}, {"A B", false},       {"A+B", false},
        {"A,B", false},     {"A*", false},           {"A?", false},        {"A\\B", false},
        {"A/B", false},     {"A:B", false},          {".", false},         {"..", false},
        {"A\x7f", false},   {"A\x1f", false},
    };
    for (const NameCase& c : cases) EXPECT_EQ(dos::name_valid(c.name), c.valid) << c.name;
}

TEST(NamesMatch, UpperCaseChangesOnlyAsciiLetters) {
    char out[dos::NAME_SIZE];
    ASSERT_TRUE(dos::upper_name("ab\x84z.t~x", 8, out, sizeof out));
    EXPECT_STREQ(out, "AB\x84Z.T~X");
    EXPECT_FALSE(dos::upper_name("ABCDEFGHIJKLM", 13, out, sizeof out));
    EXPECT_STREQ(out, "");
}

}  // namespace
