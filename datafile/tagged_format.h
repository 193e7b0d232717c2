// The product's tagged data-file format: record tags, the record header,
// field-block types and field numbers, the name data and the product-kind
// record. All numbers in a file are little-endian; tags are negative.
#pragma once

#include <cstdint>

// Record tags with a meaning of their own. Tags from -1 to -19999 carry a
// RecordHeader; tags below -20000 carry a 32-bit length once a
// TAG_LONG_FORM marker has been met (except the two fixed below).
constexpr int16_t TAG_GROUP = -132;           // header, then a payload made of records
constexpr int16_t TAG_KIND_PRIMARY = -170;    // product-kind record
constexpr int16_t TAG_KIND_SECONDARY = -142;  // product-kind record
constexpr int16_t TAG_NAME_DATA = -171;       // the file's short and long names
constexpr int16_t TAG_LONG_FORM = -20000;     // marker: later long tags carry a 32-bit length
constexpr int16_t TAG_FIELD_BLOCKS = -20129;  // numbered fields, up to a BLOCK_END
constexpr int16_t TAG_LONG_RECORD = -22228;   // 32-bit length, then payload, always

// Lowest tag of the short-header range (-1 .. -19999).
constexpr int16_t TAG_SHORT_HEADER_LAST = -19999;

// Field-block types (the signed byte that starts a block).
constexpr int8_t BLOCK_END = 0;
constexpr int8_t BLOCK_TWO_BYTE = 1;
constexpr int8_t BLOCK_EIGHT_BYTE = 2;
constexpr int8_t BLOCK_SIZED = 3;

// Field numbers that hold the names.
constexpr int16_t FIELD_SHORT_NAME = 415;
constexpr int16_t FIELD_LONG_NAME = 481;

// The six bytes after the tag of a short-header record.
struct RecordHeader {
    uint16_t upper;
    uint16_t lower;
    uint16_t length;  // payload bytes after the header
};
constexpr int RECORD_HEADER_SIZE = 6;

// Sizes inside a field block: the type byte, then two signed field numbers.
constexpr int BLOCK_HEADER_SIZE = 5;

// The 56 bytes of name data, as stored in a file.
constexpr int SHORT_NAME_SIZE = 15;  // at most 14 characters
constexpr int LONG_NAME_SIZE = 41;   // at most 40 characters
struct NameRecord {
    char short_name[SHORT_NAME_SIZE];
    char long_name[LONG_NAME_SIZE];
};
constexpr int NAME_DATA_SIZE = 56;
static_assert(sizeof(NameRecord) == NAME_DATA_SIZE, "the name data is 56 bytes");

// Largest field the name reader copies from (wider fields keep their first
// bytes; the rest is skipped).
constexpr int FIELD_BUFFER_SIZE = 80;

// Product-kind record: offsets inside the first element of its payload.
constexpr int KIND_WORD_OFFSET = 38;
constexpr int KIND_CHECK_OFFSET = 40;

// The check word is the kind word plus this bias, modulo 65536. The value
// comes from the build (it must match the program that writes the files).
#ifndef KIND_CHECK_BIAS_VALUE
#error "KIND_CHECK_BIAS_VALUE must be set by the build"
#endif
constexpr uint16_t KIND_CHECK_BIAS = static_cast<uint16_t>(KIND_CHECK_BIAS_VALUE);
static_assert(KIND_CHECK_BIAS != 0, "the check bias is non-zero");
