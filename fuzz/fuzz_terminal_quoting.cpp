// Fuzz target: the quoting of text from files and disks for the lines on
// standard error. For a UTF-8 and an 8-bit terminal alike, the quoted text
// holds no C0 control and no DEL; for an 8-bit terminal no byte
// 0x80..0x9F; for a UTF-8 one only well-formed sequences (checked here by a
// decoder of its own) and no C1 control. Quoting it again changes nothing,
// and it grows by at most four bytes a byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/terminal_quoting.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Decodes the text as UTF-8 and checks each code point: well formed,
// shortest form, no surrogate, nothing past U+10FFFF, no control.
void check_utf8_without_controls(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        uint32_t lead = static_cast<uint8_t>(text[at]);
        size_t extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 9;
        check(extra != 9);
        check(at + extra < text.size());
        uint32_t point = extra == 0 ? lead : lead & (0x3Fu >> extra);
        for (size_t k = 1; k <= extra; ++k) {
            uint32_t byte = static_cast<uint8_t>(text[at + k]);
            check((byte & 0xC0) == 0x80);
            point = (point << 6) | (byte & 0x3F);
        }
        static const uint32_t SMALLEST[] = {0, 0x80, 0x800, 0x10000};
        check(point >= SMALLEST[extra]);
        check(point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF));
        check(point >= 0x20 && point != 0x7F && (point < 0x80 || point > 0x9F));
        at += extra + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool utf8 : {true, false}) {
        std::string quoted = quoting::quote_for_terminal(text, utf8);
        check(quoted.size() <= 4 * size);
        for (char c : quoted) {
            auto byte = static_cast<uint8_t>(c);
            check(byte >= 0x20 && byte != 0x7F);
            if (!utf8) check(byte < 0x80 || byte > 0x9F);
        }
        if (utf8) check_utf8_without_controls(quoted);
        check(quoting::quote_for_terminal(quoted, utf8) == quoted);
    }
    return 0;
}
