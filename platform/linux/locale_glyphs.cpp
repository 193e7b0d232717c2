#include "platform/linux/locale_glyphs.h"

#include <iconv.h>
#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/core/cp437.h"

namespace con {

namespace {

const char* user_locale_name() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return "C";
}

bool is_ascii_codeset(const char* codeset) {
    return codeset[0] == '\0' || std::strcmp(codeset, "ANSI_X3.4-1968") == 0 ||
           std::strcmp(codeset, "ASCII") == 0 || std::strcmp(codeset, "US-ASCII") == 0;
}

// One glyph into the table through the converter; false when the set has
// no such character as one printable byte.
bool convert_glyph(iconv_t converter, uint8_t byte, cp437::GlyphTable* table) {
    char utf8[4];
    size_t in_left = static_cast<size_t>(cp437::utf8_encode(cp437::to_unicode(byte), utf8));
    char converted[8];
    char* in = utf8;
    char* out = converted;
    size_t out_left = sizeof converted;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1)) return false;
    if (iconv(converter, nullptr, nullptr, &out, &out_left) == static_cast<size_t>(-1))
        return false;
    // One byte, one column: a set's multi-byte characters may be shown two
    // columns wide.
    if (sizeof converted - out_left != 1) return false;
    // A control byte of the set would act on the terminal, not show.
    unsigned char shown = static_cast<unsigned char>(converted[0]);
    if (shown < 0x20 || shown == 0x7F || (shown >= 0x80 && shown < 0xA0)) return false;
    table->bytes[byte][0] = converted[0];
    table->length[byte] = 1;
    return true;
}

}  // namespace

bool locale_name_says_utf8(const char* name) {
    const char* dot = std::strchr(name, '.');
    if (dot == nullptr) return false;
    char codeset[16];
    size_t length = 0;
    for (const char* c = dot + 1; *c != '\0' && *c != '@' && length + 1 < sizeof codeset; ++c)
        if (*c != '-' && *c != '_')
            codeset[length++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    codeset[length] = '\0';
    return std::strcmp(codeset, "utf8") == 0;
}

bool locale_is_utf8(char* codeset, size_t size) {
    codeset[0] = '\0';
    if (locale_name_says_utf8(user_locale_name())) return true;
    char saved[256] = "C";
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    if (current != nullptr && std::strlen(current) < sizeof saved) std::strcpy(saved, current);
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        const char* name = nl_langinfo(CODESET);
        if (name != nullptr) {
            utf8 = std::strcmp(name, "UTF-8") == 0 || std::strcmp(name, "utf8") == 0;
            if (std::strlen(name) < size) std::strcpy(codeset, name);
        }
    }
    std::setlocale(LC_CTYPE, saved);
    return utf8;
}

void build_glyph_table(const char* codeset, cp437::GlyphTable* table) {
    cp437::fill_ascii_glyphs(table);
    if (codeset == nullptr || is_ascii_codeset(codeset)) return;
    iconv_t converter = iconv_open(codeset, "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return;
    for (int byte = 1; byte < 256; ++byte)
        if (byte < 0x20 || byte >= 0x7F)
            convert_glyph(converter, static_cast<uint8_t>(byte), table);
    iconv_close(converter);
}

}  // namespace con
