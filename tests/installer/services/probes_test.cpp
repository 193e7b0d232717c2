// The product-kind probe of a parameter file and the LSYSTEM.DAT probe,
// over files made by the tagged writer.
#include "installer/services/probes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "datafile/tagged_format.h"
#include "tests/installer/services/drive_fixture.h"
#include "tests/support/tagged_writer.h"

namespace {

using services_test::DriveTest;
using tagged::FieldBlocks;
using tagged::kind_check;
using tagged::Writer;

// Builds parameter files and LSYSTEM.DAT images byte by byte with the tagged writer, stores them
// under hard(), and checks what read_product_kind and probe_lsystem make of them. The first
// returns the kind found in a record or one of two failure constants; the second returns 8 or 16
// from the first field value, or a failure code. The tables overwrite one file per case and call
// forget_listings before probing it again.
class ProbesTest : public DriveTest {};

// Since expected holds either a kind or a failure constant, a kind of 0 is a valid result and not
// a sign of failure.
struct KindCase {
    const char* what;
    std::string bytes;
    uint16_t expected;
};

// A record of another tag with a payload of n bytes.
Writer& other_record(Writer& writer, int16_t tag, size_t n) {
    return writer.record(tag, std::string(n, '\x5a'), 3, 1);
}

// Puts the kind record at the given place, counted from 1. For position 9 the loop writes eight
// records with tags -4 to -11, none of which is a kind tag.
std::string nth_kind_record(int position, uint16_t kind) {
    Writer writer;
    for (int i = 1; i < position; ++i) other_record(writer, static_cast<int16_t>(-3 - i), 10);
    writer.product_kind(TAG_KIND_PRIMARY, 2, 1, 48, kind, kind_check(kind));
    return writer.bytes();
}

// The search covers eight records: a kind record in eighth place is found, one in ninth place is
// not. A kind is accepted only with the check word that kind_check derives from it, so repeating
// 24 as its own check fails. Elements of 40 or 30 bytes end before the check word, which starts at
// byte 40, and are refused even with kind and check both 0. An accepted kind comes back whole:
// 0x0119 keeps its high byte.
TEST_F(ProbesTest, ProductKindTable) {
    const KindCase cases[] = {
        {"first record -170", Writer().product_kind(-170, 2, 1, 48, 24, kind_check(24)).bytes(),
         24},
        {"first record -142", Writer().product_kind(-142, 2, 1, 48, 8, kind_check(8)).bytes(), 8},
        {"five elements of 50 bytes",
         Writer().product_kind(-170, 5, 1, 50, 16, kind_check(16)).bytes(), 16},
        {"upper equal to lower: one element",
         Writer().product_kind(-170, 1, 1, 60, 16, kind_check(16)).bytes(), 16},
        {"upper below lower: one element",
         Writer().product_kind(-170, 1, 4, 44, 8, kind_check(8)).bytes(), 8},
        {"eighth record", nth_kind_record(8, 24), 24},
        {"ninth record", nth_kind_record(9, 24), KIND_CHECK_FAILED},
        {"only other records", Writer().record(-5, "abc").record(-6, "").bytes(),
         KIND_CHECK_FAILED},
        {"wrong check word", Writer().product_kind(-170, 2, 1, 48, 24, 24).bytes(),
         KIND_CHECK_FAILED},
        {"element of 40 bytes: no check word", Writer().product_kind(-170, 2, 1, 40, 0, 0).bytes(),
         KIND_CHECK_FAILED},
        {"element of 30 bytes: kind and check 0",
         Writer().product_kind(-170, 2, 1, 30, 0, 0).bytes(), KIND_CHECK_FAILED},
        {"other bits kept",
         Writer().product_kind(-170, 2, 1, 48, 0x0119, kind_check(0x0119)).bytes(), 0x0119},
        {"kind 0 with its check word",
         Writer().product_kind(-170, 2, 1, 48, 0, kind_check(0)).bytes(), 0},
        {"empty file", "", KIND_CHECK_FAILED},
        {"record cut off after its tag", Writer().tag(-170).bytes(), KIND_CHECK_FAILED},
        // A tag below -20000 is taken as a short-header record too: its
        // four bytes and a length of 0 are passed over.
        {"long tag before the record",
         Writer()
             .tag(-20500)
             .u16(0)
             .u16(0)
             .u16(0)
             .product_kind(-142, 2, 1, 48, 8, kind_check(8))
             .bytes(),
         8},
    };
    for (const KindCase& c : cases) {
        put_host_file(hard() + "/ALL.PAR", c.bytes);
        forget_listings();
        EXPECT_EQ(read_product_kind("\\ALL.PAR"), c.expected) << c.what;
    }
}

TEST_F(ProbesTest, ProductKindElementShorterThanTheFileIsReadFromItsOwnBytes) {
    // The element is 41 bytes: byte 40 is in it, byte 41 is not. The file
    // goes on with the high byte of the check word, which a probe reading
    // past its element would take for the rest of the check word.
    uint16_t kind = 16;
    uint16_t check = kind_check(kind);
    std::string element = tagged::kind_element(41, kind, check);
    // The payload is 41 + 1 + 40 = 82 bytes, which makes two elements of 41. The single byte in
    // the middle is thus the first byte of the second element, although it continues the check
    // word exactly.
    std::string payload = element + static_cast<char>(check >> 8) + std::string(40, '\0');
    put_host_file(hard() + "/QVALL.PAR", Writer().record(-170, payload, 3, 1).bytes());
    // Only the low byte of the check word lies inside the element, and the missing high byte
    // counts as 0. The kind is therefore accepted just when the real high byte is 0; the condition
    // keeps the test right for whatever kind_check yields.
    EXPECT_EQ(read_product_kind("\\QVALL.PAR"), (check >> 8) == 0 ? kind : KIND_CHECK_FAILED);
}

// Both a missing file and a missing directory on the way to it give the open failure, which
// callers can tell from a file whose contents were refused.
TEST_F(ProbesTest, ProductKindOfAMissingFileIsOpenFailed) {
    EXPECT_EQ(read_product_kind("\\NOWHERE.PAR"), KIND_OPEN_FAILED);
    EXPECT_EQ(read_product_kind("\\NODIR\\ALL.PAR"), KIND_OPEN_FAILED);
}

struct LsystemCase {
    const char* what;
    std::string bytes;
    int16_t expected;
};

std::string field_blocks_file(const FieldBlocks& blocks) {
    return Writer().field_blocks(blocks).bytes();
}

// The first field present decides: 0 gives 8, anything else 16. Blocks whose last number is not
// above the first, such as 5 to 5 or 9 to 3, hold no fields and are passed over. Code 1002 means
// the file does not begin with the field-blocks tag, 1003 that the end block or the end of the
// data came before a value, and 1004 an unknown block type. A lone type byte 0xff gives 1004, not
// 1003, so the type is judged before the rest of the header is read.
TEST_F(ProbesTest, LsystemTable) {
    // Of an eight-byte field only the first two bytes count, low byte first: 00 00 followed by
    // letters is 0, while 00 01 is 0x100 and gives 16. Those strings need an explicit length
    // because they contain zero bytes, and the literal is split after \x01 because the letters a
    // to f would otherwise extend the hex escape.
    const LsystemCase cases[] = {
        {"two-byte block, value 0", tagged::lsystem_file(BLOCK_TWO_BYTE, 0), 8},
        {"two-byte block, value 1", tagged::lsystem_file(BLOCK_TWO_BYTE, 1), 16},
        {"eight-byte block, value 0x100", tagged::lsystem_file(BLOCK_EIGHT_BYTE, 0x100), 16},
        {"sized block, value 0", tagged::lsystem_file(BLOCK_SIZED, 0), 8},
        {"sized block, value 7", tagged::lsystem_file(BLOCK_SIZED, 7), 16},
        {"empty block, then fields 100 to 101",
         field_blocks_file(FieldBlocks()
                               .header_only(BLOCK_TWO_BYTE, 5, 5)
                               .eight_byte(100, {std::string("\0\0xyzabc", 8)})),
         8},
        {"empty blocks, then a non-zero first value",
         field_blocks_file(FieldBlocks()
                               .header_only(BLOCK_SIZED, 9, 3)
                               .header_only(BLOCK_EIGHT_BYTE, 1, 1)
                               .eight_byte(100, {std::string("\0\x01"
                                                             "abcdef",
                                                             8)})),
         16},
        {"field number does not matter", field_blocks_file(FieldBlocks().two_byte(-300, {0})), 8},
        {"end block first", field_blocks_file(FieldBlocks().end()), 1003},
        {"empty block, then end", field_blocks_file(FieldBlocks().header_only(1, 2, 2).end()),
         1003},
        {"type 7", field_blocks_file(FieldBlocks().header_only(7, 1, 2)), 1004},
        {"type 200", field_blocks_file(FieldBlocks().raw("\xc8\x01\x00\x02\x00")), 1004},
        {"type -1", field_blocks_file(FieldBlocks().raw("\xff")), 1004},
        {"empty block, then type 4",
         field_blocks_file(FieldBlocks().header_only(2, 0, 0).raw("\x04")), 1004},
        {"other first tag", Writer().record(-171, std::string(56, 'a'), 1, 0).bytes(), 1002},
        {"one byte", "\x5f", 1002},
        {"empty file", "", 1002},
        {"tag only", Writer().tag(TAG_FIELD_BLOCKS).bytes(), 1003},
        {"cut inside the block header",
         Writer().tag(TAG_FIELD_BLOCKS).raw("\x01\x64\x00\x65").bytes(), 1003},
        {"cut after the block header",
         field_blocks_file(FieldBlocks().header_only(BLOCK_TWO_BYTE, 100, 101)), 1003},
        {"cut inside the first field",
         field_blocks_file(FieldBlocks().header_only(BLOCK_TWO_BYTE, 100, 101).raw("\x01")), 1003},
        {"cut inside the field length",
         field_blocks_file(FieldBlocks().header_only(BLOCK_SIZED, 100, 101).raw("\x02")), 1003},
        {"cut after the field length",
         field_blocks_file(
             FieldBlocks().header_only(BLOCK_SIZED, 100, 101).raw(std::string("\x02\x00", 2))),
         1003},
    };
    for (const LsystemCase& c : cases) {
        put_host_file(hard() + "/QV/LSYSTEM.DAT", c.bytes);
        forget_listings();
        EXPECT_EQ(probe_lsystem("\\QV"), c.expected) << c.what;
    }
}

TEST_F(ProbesTest, LsystemInTheRootAndMissing) {
    // These two checks must come before the root file is written. An empty directory name stands
    // for the root, so the same call gives 16 once LSYSTEM.DAT is there with value 3.
    EXPECT_EQ(probe_lsystem(""), LSYSTEM_NO_FILE);
    EXPECT_EQ(probe_lsystem("\\NONE"), LSYSTEM_NO_FILE);
    put_host_file(hard() + "/LSYSTEM.DAT", tagged::lsystem_file(BLOCK_TWO_BYTE, 3));
    forget_listings();
    EXPECT_EQ(probe_lsystem(""), 16);
}

TEST_F(ProbesTest, BothProbesCloseTheFileOnEveryPath) {
    // Far more probes than the layer has handles: a probe that leaves its
    // file open would soon make the next open fail.
    put_host_file(hard() + "/QV/LSYSTEM.DAT",
                  field_blocks_file(FieldBlocks().header_only(7, 1, 2)));
    put_host_file(hard() + "/QV/ALL.PAR", Writer().record(-5, "x").bytes());
    forget_listings();
    // Both expected results can be reached only after a successful open, so running out of handles
    // would change them. Each file also makes its probe give up without a value, the path on which
    // a close is easily forgotten.
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(probe_lsystem("\\QV"), 1004) << i;
        ASSERT_EQ(read_product_kind("\\QV\\ALL.PAR"), KIND_CHECK_FAILED) << i;
    }
}

}  // namespace
