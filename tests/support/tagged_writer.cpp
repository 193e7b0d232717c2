#include "tests/support/tagged_writer.h"

#include "datafile/tagged_format.h"
#include "tests/support/host_files.h"

namespace tagged {

namespace {

void put_u16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void put_u32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

std::string padded(const std::string& text, size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, '\0');
    return out;
}

void put_block_header(std::string& out, int8_t type, int16_t first, int16_t end) {
    out.push_back(static_cast<char>(type));
    put_u16(out, static_cast<uint16_t>(first));
    put_u16(out, static_cast<uint16_t>(end));
}

}  // namespace

FieldBlocks& FieldBlocks::two_byte(int16_t first, const std::vector<uint16_t>& values) {
    put_block_header(bytes_, BLOCK_TWO_BYTE, first, static_cast<int16_t>(first + values.size()));
    for (uint16_t value : values) put_u16(bytes_, value);
    return *this;
}

FieldBlocks& FieldBlocks::eight_byte(int16_t first, const std::vector<std::string>& values) {
    put_block_header(bytes_, BLOCK_EIGHT_BYTE, first, static_cast<int16_t>(first + values.size()));
    for (const std::string& value : values) bytes_ += padded(value, 8);
    return *this;
}

FieldBlocks& FieldBlocks::sized(int16_t first, const std::vector<std::string>& values) {
    put_block_header(bytes_, BLOCK_SIZED, first, static_cast<int16_t>(first + values.size()));
    for (const std::string& value : values) {
        put_u16(bytes_, static_cast<uint16_t>(value.size()));
        bytes_ += value;
    }
    return *this;
}

FieldBlocks& FieldBlocks::header_only(int8_t type, int16_t first, int16_t end) {
    put_block_header(bytes_, type, first, end);
    return *this;
}

FieldBlocks& FieldBlocks::raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
}

FieldBlocks& FieldBlocks::end() {
    bytes_.push_back(static_cast<char>(BLOCK_END));
    return *this;
}

std::string name_field(const std::string& text, size_t width) {
    if (width == 0) width = text.size() + 1;
    return padded(text, width);
}

std::string name_data_bytes(const std::string& short_name, const std::string& long_name) {
    return padded(short_name, SHORT_NAME_SIZE) + padded(long_name, LONG_NAME_SIZE);
}

std::string kind_element(size_t size, uint16_t kind, uint16_t check) {
    std::string element(size, '\0');
    std::string words;
    put_u16(words, kind);
    put_u16(words, check);
    for (size_t i = 0; i < words.size(); ++i)
        if (KIND_WORD_OFFSET + i < size) element[KIND_WORD_OFFSET + i] = words[i];
    return element;
}

uint16_t kind_check(uint16_t kind) { return static_cast<uint16_t>(kind + KIND_CHECK_BIAS); }

Writer& Writer::i8(int8_t value) {
    bytes_.push_back(static_cast<char>(value));
    return *this;
}

Writer& Writer::u16(uint16_t value) {
    put_u16(bytes_, value);
    return *this;
}

Writer& Writer::i16(int16_t value) { return u16(static_cast<uint16_t>(value)); }

Writer& Writer::u32(uint32_t value) {
    put_u32(bytes_, value);
    return *this;
}

Writer& Writer::raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
}

Writer& Writer::header(int16_t tag, uint16_t upper, uint16_t lower, uint16_t length) {
    return i16(tag).u16(upper).u16(lower).u16(length);
}

Writer& Writer::record(int16_t tag, const std::string& payload, uint16_t upper, uint16_t lower) {
    header(tag, upper, lower, static_cast<uint16_t>(payload.size()));
    return raw(payload);
}

Writer& Writer::group(const Writer& inner, uint16_t upper, uint16_t lower) {
    return record(TAG_GROUP, inner.bytes(), upper, lower);
}

Writer& Writer::name_data(const std::string& short_name, const std::string& long_name) {
    return record(TAG_NAME_DATA, name_data_bytes(short_name, long_name), 1, 0);
}

Writer& Writer::name_data_bare(const std::string& short_name, const std::string& long_name) {
    return tag(TAG_NAME_DATA).raw(name_data_bytes(short_name, long_name));
}

Writer& Writer::long_form() { return tag(TAG_LONG_FORM); }

Writer& Writer::long_record(const std::string& payload) {
    return long_tagged(TAG_LONG_RECORD, payload);
}

Writer& Writer::long_tagged(int16_t tag_value, const std::string& payload) {
    tag(tag_value).u32(static_cast<uint32_t>(payload.size()));
    return raw(payload);
}

Writer& Writer::field_blocks(const FieldBlocks& blocks) {
    return tag(TAG_FIELD_BLOCKS).raw(blocks.bytes());
}

Writer& Writer::field_names(const std::string& short_name, const std::string& long_name,
                            bool with_short, bool with_long) {
    FieldBlocks blocks;
    blocks.two_byte(10, {1, 2, 3});
    // Fields 400 to 499 as sized blocks; a left-out name field splits the run.
    std::vector<std::string> fields;
    int16_t first = 400;
    for (int n = 400; n <= 500; ++n) {
        bool left_out = (n == FIELD_SHORT_NAME && !with_short) ||
                        (n == FIELD_LONG_NAME && !with_long) || n == 500;
        if (left_out) {
            if (!fields.empty()) blocks.sized(first, fields);
            fields.clear();
            first = static_cast<int16_t>(n + 1);
        } else if (n == FIELD_SHORT_NAME) {
            fields.push_back(name_field(short_name));
        } else if (n == FIELD_LONG_NAME) {
            fields.push_back(name_field(long_name));
        } else {
            fields.push_back(std::string(static_cast<size_t>(n % 7), 'x'));
        }
    }
    blocks.end();
    return field_blocks(blocks);
}

Writer& Writer::product_kind(int16_t tag_value, uint16_t upper, uint16_t lower, size_t element_size,
                             uint16_t kind, uint16_t check) {
    size_t elements = upper > lower ? static_cast<size_t>(upper - lower) : 1;
    std::string payload = kind_element(element_size, kind, check);
    payload.resize(element_size * elements, '\0');
    return record(tag_value, payload, upper, lower);
}

bool Writer::save(const std::string& host_path) const { return write_file(host_path, bytes_); }

std::string lsystem_file(int8_t type, uint16_t first_value) {
    FieldBlocks blocks;
    if (type == BLOCK_TWO_BYTE) {
        blocks.two_byte(100, {first_value, 0});
    } else if (type == BLOCK_EIGHT_BYTE) {
        std::string value;
        put_u16(value, first_value);
        blocks.eight_byte(100, {value});
    } else {
        std::string value;
        put_u16(value, first_value);
        blocks.sized(100, {value});
    }
    blocks.end();
    Writer writer;
    writer.field_blocks(blocks);
    return writer.bytes();
}

}  // namespace tagged
