#include "platform/core/ansi_writer.h"

#include <cstring>

#include "platform/core/cp437.h"

namespace ansi {

namespace {

// CGA colour number -> ANSI colour number.
constexpr int ANSI_OF_CGA[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

AnsiWriter::AnsiWriter(Sink sink, void* context, bool utf8)
    : sink_(sink), context_(context), utf8_(utf8) {}

void AnsiWriter::flush() {
    if (length_ == 0) return;
    sink_(context_, buffer_, length_);
    length_ = 0;
}

void AnsiWriter::bytes(const char* bytes, size_t count) {
    if (length_ + count > sizeof buffer_) flush();
    if (count > sizeof buffer_) {
        sink_(context_, bytes, count);
        return;
    }
    std::memcpy(buffer_ + length_, bytes, count);
    length_ += count;
}

void AnsiWriter::text(const char* text) { bytes(text, std::strlen(text)); }

void AnsiWriter::number(int value) {
    char digits[12];
    int length = 0;
    unsigned magnitude = value < 0 ? 0u : static_cast<unsigned>(value);
    do {
        digits[length++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    while (length > 0) bytes(&digits[--length], 1);
}

void AnsiWriter::glyph(uint8_t byte) {
    char c = static_cast<char>(byte);
    if (byte >= 0x20 && byte < 0x7F) {
        bytes(&c, 1);
    } else if (byte == 0) {
        bytes(" ", 1);
    } else if (utf8_) {
        char encoded[4];
        int length = cp437::utf8_encode(cp437::to_unicode(byte), encoded);
        bytes(encoded, static_cast<size_t>(length));
    } else if (glyphs_ != nullptr) {
        bytes(glyphs_->bytes[byte], glyphs_->length[byte]);
    } else {
        char stand_in = cp437::ascii_fallback(byte);
        bytes(&stand_in, 1);
    }
}

bool AnsiWriter::attribute(uint8_t attribute) {
    if (attribute_ == attribute) return false;
    attribute_ = attribute;
    if (attribute == 0x07) {
        text("\x1b[0m");
        return true;
    }
    if (attribute == 0x70) {
        text("\x1b[0;7m");
        return true;
    }
    int foreground = attribute & 0x0F;
    int background = (attribute >> 4) & 0x07;
    text("\x1b[0;");
    number((foreground >= 8 ? 90 : 30) + ANSI_OF_CGA[foreground & 7]);
    bytes(";", 1);
    number(40 + ANSI_OF_CGA[background]);
    if (attribute & 0x80) bytes(";5", 2);
    bytes("m", 1);
    return true;
}

void AnsiWriter::cursor_to(int row, int column) {
    bytes("\x1b[", 2);
    number(row + 1);
    bytes(";", 1);
    number(column + 1);
    bytes("H", 1);
}

void AnsiWriter::clear_screen() { text("\x1b[H\x1b[2J"); }

void AnsiWriter::clear_top_rows(int rows) {
    cursor_to(rows - 1, 0);
    text("\x1b[1J\x1b[K\x1b[H");
}

void AnsiWriter::clear_to_end_of_row() { text("\x1b[K"); }

void AnsiWriter::scroll_region(int top, int bottom) {
    bytes("\x1b[", 2);
    number(top + 1);
    bytes(";", 1);
    number(bottom + 1);
    bytes("r", 1);
}

void AnsiWriter::reset_scroll_region() { text("\x1b[r"); }

void AnsiWriter::index() {
    bytes(
        "\x1b"
        "D",
        2);
}

void AnsiWriter::reverse_index() { bytes("\x1bM", 2); }

}  // namespace ansi
