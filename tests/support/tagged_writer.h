// Test-side writer of the product's tagged data files: builds the bytes of
// every record kind (little-endian) so that fixtures are made, not stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tagged {

// The blocks of one field-block record, in the order they are added.
class FieldBlocks {
  public:
    // BLOCK_TWO_BYTE block of fields first .. first + values - 1, 2 bytes each.
    FieldBlocks& two_byte(int16_t first, const std::vector<uint16_t>& values);
    // BLOCK_EIGHT_BYTE block; each value is padded with NULs (or cut) to 8 bytes.
    FieldBlocks& eight_byte(int16_t first, const std::vector<std::string>& values);
    // BLOCK_SIZED block; each field is its 16-bit length and its bytes.
    FieldBlocks& sized(int16_t first, const std::vector<std::string>& values);
    // A block header with the given type and field numbers and no fields
    // after it (an empty block when first >= end, or a cut-off one).
    FieldBlocks& header_only(int8_t type, int16_t first, int16_t end);
    // Bytes as they are (a malformed block, a partial header...).
    FieldBlocks& raw(const std::string& bytes);
    // BLOCK_END: the type byte 0.
    FieldBlocks& end();
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

// A text as a field value: the text, then NULs up to width bytes (width 0:
// the text and one NUL).
std::string name_field(const std::string& text, size_t width = 0);

// The 56 bytes of name data: short name in 15 bytes, long name in 41, each
// NUL-padded (longer texts are cut to fill their field without terminator).
std::string name_data_bytes(const std::string& short_name, const std::string& long_name);

// The first element of a product-kind record: size bytes, zero except the
// kind word at offset 38 and the check word at offset 40 (as far as they fit).
std::string kind_element(size_t size, uint16_t kind, uint16_t check);
// The check word that matches a kind word under the build's bias.
uint16_t kind_check(uint16_t kind);

// A file's bytes, record by record.
class Writer {
  public:
    Writer& i8(int8_t value);
    Writer& u16(uint16_t value);
    Writer& i16(int16_t value);
    Writer& u32(uint32_t value);
    Writer& raw(const std::string& bytes);

    // A bare tag: the two bytes alone (a long tag before the marker, or a
    // tag of 0 or more that no reader accepts).
    Writer& tag(int16_t value) { return i16(value); }
    // Tag and RecordHeader with an explicit length, and no payload (for
    // headers whose length lies, or payloads added by hand).
    Writer& header(int16_t tag, uint16_t upper, uint16_t lower, uint16_t length);
    // Short-header record: tag, header (length = payload size), payload.
    Writer& record(int16_t tag, const std::string& payload, uint16_t upper = 0, uint16_t lower = 0);
    // Group record whose payload is the records of inner.
    Writer& group(const Writer& inner, uint16_t upper = 0, uint16_t lower = 0);
    // Name data behind a header whose upper is 1 (length 56).
    Writer& name_data(const std::string& short_name, const std::string& long_name);
    // Name data straight after the tag, without header.
    Writer& name_data_bare(const std::string& short_name, const std::string& long_name);
    // The long-form marker.
    Writer& long_form();
    // TAG_LONG_RECORD: 32-bit length and payload.
    Writer& long_record(const std::string& payload);
    // Another long tag with a 32-bit length and payload (as after the marker).
    Writer& long_tagged(int16_t tag, const std::string& payload);
    // Field-block record: its tag and the blocks.
    Writer& field_blocks(const FieldBlocks& blocks);
    // Field-block record holding the names as sized fields 415 and 481
    // (each left out when its flag is false), behind a two-byte block and
    // a few other sized fields, ended by BLOCK_END.
    Writer& field_names(const std::string& short_name, const std::string& long_name,
                        bool with_short = true, bool with_long = true);
    // Product-kind record (tag -170 or -142): header upper/lower, payload
    // of elements elements of element_size bytes; the first one carries the
    // kind and check words, the others are zero.
    Writer& product_kind(int16_t tag, uint16_t upper, uint16_t lower, size_t element_size,
                         uint16_t kind, uint16_t check);

    const std::string& bytes() const { return bytes_; }
    size_t size() const { return bytes_.size(); }
    // Writes the bytes to a host file; false on failure.
    bool save(const std::string& host_path) const;

  private:
    std::string bytes_;
};

// An LSYSTEM.DAT-style file: one field-block record whose first block holds
// the value as field 100 in a block of the given type (1, 2 or 3), then
// BLOCK_END.
std::string lsystem_file(int8_t type, uint16_t first_value);

}  // namespace tagged
