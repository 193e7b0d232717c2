#include "platform/core/terminal_quoting.h"

#include <cstddef>
#include <cstdint>

namespace quoting {

namespace {

const char HEX[] = "0123456789abcdef";

void put_octal(std::string* out, uint8_t byte) {
    out->push_back('\\');
    out->push_back(static_cast<char>('0' + (byte >> 6)));
    out->push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
    out->push_back(static_cast<char>('0' + (byte & 7)));
}

void put_hex(std::string* out, uint8_t byte) {
    out->push_back('\\');
    out->push_back('x');
    out->push_back(HEX[byte >> 4]);
    out->push_back(HEX[byte & 15]);
}

bool continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at text[at] (lead byte at or
// above 0x80), or 0 where it is not one: a stray continuation byte, an
// overlong form, a surrogate, a code point past U+10FFFF, or a cut end.
size_t utf8_sequence_length(std::string_view text, size_t at) {
    uint8_t lead = static_cast<uint8_t>(text[at]);
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    uint8_t second = static_cast<uint8_t>(text[at + 1]);
    if (second < low || second > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (!continuation(static_cast<uint8_t>(text[at + k]))) return 0;
    return length;
}

}  // namespace

std::string quote_for_terminal(std::string_view text, bool utf8) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        uint8_t byte = static_cast<uint8_t>(text[at]);
        if (byte < 0x20 || byte == 0x7F) {
            put_octal(&out, byte);
            ++at;
        } else if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
            ++at;
        } else if (!utf8) {
            if (byte <= 0x9F)
                put_hex(&out, byte);
            else
                out.push_back(static_cast<char>(byte));
            ++at;
        } else {
            size_t length = utf8_sequence_length(text, at);
            bool c1 = length == 2 && byte == 0xC2 && static_cast<uint8_t>(text[at + 1]) <= 0x9F;
            if (length == 0) {
                put_hex(&out, byte);
                ++at;
            } else if (c1) {
                put_hex(&out, byte);
                put_hex(&out, static_cast<uint8_t>(text[at + 1]));
                at += 2;
            } else {
                out.append(text.substr(at, length));
                at += length;
            }
        }
    }
    return out;
}

}  // namespace quoting
