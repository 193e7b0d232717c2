// The character set the terminal shows, as the user's locale names it,
// and the code page 437 glyphs in that set.
#pragma once

#include <cstddef>

#include "platform/core/glyph_fallback.h"

namespace con {

// Whether a locale name ("de_DE.UTF-8", "en_US.utf8@euro") names UTF-8 as
// its codeset.
bool locale_name_says_utf8(const char* name);

// The user's locale (LC_ALL, LC_CTYPE, LANG): true for UTF-8, by its name
// even when it is not installed; otherwise false, and the codeset of the
// installed locale (or of the C locale) in codeset. The program's own
// locale is left as it was.
bool locale_is_utf8(char* codeset, size_t size);

// The glyphs in the codeset (converted by iconv) where it has them as one
// byte; elsewhere, or when the codeset is ASCII or unknown, the ASCII
// stand-ins.
void build_glyph_table(const char* codeset, cp437::GlyphTable* table);

}  // namespace con
