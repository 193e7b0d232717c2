// The locale's character set as the console finds it, and the glyph table
// built for a set that is not UTF-8.
#include "platform/linux/locale_glyphs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(LocaleGlyphs, Utf8ByTheLocalesName) {
    struct Case {
        const char* name;
        bool utf8;
    };
    const Case cases[] = {
        {"C.UTF-8", true},       {"C.utf8", true},
        {"xx_YY.UTF-8", true},   {"de_DE.utf8@euro", true},
        {"en_US.Utf_8", true},   {"de_DE.ISO-8859-1", false},
        {"de_DE@euro", false},   {"C", false},
        {"POSIX", false},        {"", false},
        {"ru_RU.KOI8-R", false}, {"fr_FR.UTF-16", false},
    };
    for (const Case& c : cases) EXPECT_EQ(con::locale_name_says_utf8(c.name), c.utf8) << c.name;
}

std::string glyph(const cp437::GlyphTable& table, int byte) {
    return std::string(table.bytes[byte], table.length[byte]);
}

TEST(LocaleGlyphs, TableHasTheSetsOwnCharactersAndStandInsElsewhere) {
    struct Case {
        const char* codeset;
        int byte;
        std::string shown;
    };
    const Case cases[] = {
        {"ISO-8859-1", 0x84, "\xe4"},   // ä
        {"ISO-8859-1", 0x9A, "\xdc"},   // Ü
        {"ISO-8859-1", 0xE1, "\xdf"},   // ß
        {"ISO-8859-1", 0xF8, "\xb0"},   // °
        {"ISO-8859-1", 0xCD, "-"},      // ═ is not in Latin-1
        {"ISO-8859-1", 0xB3, "|"},      // nor │
        {"ISO-8859-1", 0x01, "?"},      // nor ☺
        {"ISO-8859-1", 0xFF, "\xa0"},   // the no-break space
        {"ISO-8859-1", 0x41, "A"},      // ASCII as itself
        {"KOI8-R", 0xCD, "\xa0"},       // KOI8-R has ═
        {"KOI8-R", 0xC4, "-"},          // ─ too, but at 0x80, a control byte to a terminal
        {"KOI8-R", 0x84, "a"},          // but no ä
        {"ANSI_X3.4-1968", 0x84, "a"},  // the C locale: stand-ins only
        {"ANSI_X3.4-1968", 0xC9, "+"},
        {"NO-SUCH-CODESET", 0x84, "a"},  // unknown to iconv
        {"", 0x94, "o"},
    };
    for (const Case& c : cases) {
        cp437::GlyphTable table;
        con::build_glyph_table(c.codeset, &table);
        EXPECT_EQ(glyph(table, c.byte), c.shown) << c.codeset << " " << c.byte;
    }
}

}  // namespace
