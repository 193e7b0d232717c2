// The test-side writer lays its records out as the format says; other
// tests (the installer's probes among them) build their fixtures with it.
#include "tests/support/tagged_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "datafile/tagged_format.h"

namespace {

// Reads a little-endian word: bytes 56 FF give 0xFF56. The casts stop bytes from 0x80 up from
// being sign-extended where char is signed.
unsigned word_at(const std::string& bytes, size_t offset) {
    return static_cast<unsigned char>(bytes[offset]) |
           (static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

TEST(TaggedWriter, ProductKindRecordCarriesItsWordsInTheFirstElement) {
    std::string bytes =
        tagged::Writer().product_kind(TAG_KIND_PRIMARY, 5, 1, 50, 24, 0x1234).bytes();
    ASSERT_EQ(bytes.size(), 2u + 6u + 200u);
    // The tag -170 read back as an unsigned word: 65536 - 170 = 65366.
    EXPECT_EQ(word_at(bytes, 0), 0x10000u - 170u);
    EXPECT_EQ(word_at(bytes, 2), 5u);
    EXPECT_EQ(word_at(bytes, 4), 1u);
    EXPECT_EQ(word_at(bytes, 6), 200u);
    EXPECT_EQ(word_at(bytes, 8 + KIND_WORD_OFFSET), 24u);
    EXPECT_EQ(word_at(bytes, 8 + KIND_CHECK_OFFSET), 0x1234u);
    EXPECT_EQ(bytes.find_first_not_of('\0', 8 + 42), std::string::npos);
}

TEST(TaggedWriter, ShortKindElementKeepsOnlyTheBytesThatFit) {
    // A 39-byte element ends after offset 38, so the low byte of the kind is kept while its high
    // byte and the check word are dropped.
    EXPECT_EQ(tagged::kind_element(39, 8, 9), std::string(38, '\0') + "\x08");
    EXPECT_EQ(tagged::kind_check(8), static_cast<uint16_t>(8 + KIND_CHECK_BIAS));
}

TEST(TaggedWriter, LsystemFileIsOneFieldBlockRecord) {
    std::string sized = tagged::lsystem_file(BLOCK_SIZED, 7);
    EXPECT_EQ(sized, std::string("\x5F\xB1\x03\x64\x00\x65\x00\x02\x00\x07\x00\x00", 12));
    // Block type 1 covers fields 100 to 102, end exclusive: 0x0102 stored as 02 01, then a zero
    // word, then the closing zero byte.
    std::string two = tagged::lsystem_file(BLOCK_TWO_BYTE, 0x0102);
    EXPECT_EQ(two, std::string("\x5F\xB1\x01\x64\x00\x66\x00\x02\x01\x00\x00\x00", 12));
}

}  // namespace
