#include "datafile/name_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/api/platform.h"
#include "platform/clib/dos_stdio.h"
#include "tests/support/gtest/platform_test.h"
#include "tests/support/memory_file_dos.h"
#include "tests/support/tagged_writer.h"

namespace {

using tagged::FieldBlocks;
using tagged::Writer;

struct ReadOutcome {
    int result;
    std::string short_name;
    std::string long_name;
    bool zero_after_names;  // every byte after each name's text is zero
};

// The files in memory, made before the platform and gone after it.
struct MemoryDrive {
    dos::MemoryFileDos dos_;
};

class NameReaderTest : protected MemoryDrive, public PlatformTest {
  protected:
    NameReaderTest() : PlatformTest(TestPlatformOptions().with_dos(&dos_)) {}

    ReadOutcome read(const std::string& bytes) {
        dos_.add_file("C:\\FILE.DAT", bytes);
        DosFile* file = dos_fopen("C:\\FILE.DAT", "rb");
        EXPECT_NE(file, nullptr);
        if (!file) return {};
        NameRecord record;
        std::memset(&record, 0x5A, sizeof record);  // the reader must clear it
        ReadOutcome out;
        out.result = read_name_record(file, &record);
        dos_fclose(file);
        out.short_name = text_of(record.short_name, sizeof record.short_name);
        out.long_name = text_of(record.long_name, sizeof record.long_name);
        out.zero_after_names = zero_after(record.short_name, sizeof record.short_name) &&
                               zero_after(record.long_name, sizeof record.long_name);
        return out;
    }

    static std::string text_of(const char* field, size_t size) {
        return std::string(field, strnlen(field, size));
    }
    static bool zero_after(const char* field, size_t size) {
        for (size_t i = strnlen(field, size); i < size; ++i)
            if (field[i] != 0) return false;
        return true;
    }
};

struct ReaderCase {
    const char* what;
    std::string bytes;
    int result;
    std::string short_name;
    std::string long_name;
};

std::string sized_names_then(const std::string& tail) {
    FieldBlocks blocks;
    blocks.sized(415, {tagged::name_field("OAK")}).sized(481, {tagged::name_field("Oak door")});
    return Writer().field_blocks(blocks).raw(tail).bytes();
}

std::vector<ReaderCase> reader_cases() {
    std::vector<ReaderCase> cases;
    auto add = [&](const char* what, const std::string& bytes, int result, const std::string& s,
                   const std::string& l) {
        cases.push_back({what, bytes, result, s, l});
    };

    add("name data behind a header", Writer().name_data("OAK", "Oak door").bytes(), 1, "OAK",
        "Oak door");
    add("name data straight after the tag", Writer().name_data_bare("OAK", "Oak door").bytes(), 1,
        "OAK", "Oak door");
    {
        Writer inner;
        inner.record(-5, "abc").name_data("GRP", "In a group");
        add("name data inside a group", Writer().group(inner).bytes(), 1, "GRP", "In a group");
    }
    add("short-header records skipped by length, kind records included",
        Writer()
            .record(-1, std::string(7, '\xFF'))
            .product_kind(TAG_KIND_PRIMARY, 5, 1, 50, 8, tagged::kind_check(8))
            .product_kind(TAG_KIND_SECONDARY, 1, 1, 44, 16, tagged::kind_check(16))
            .record(-19999, "edge of the short range")
            .name_data("OAK", "Oak door")
            .bytes(),
        1, "OAK", "Oak door");
    add("long tag before the marker is bare",
        Writer().tag(-21000).tag(-30000).name_data("OAK", "Oak door").bytes(), 1, "OAK",
        "Oak door");
    add("long tag after the marker carries a 32-bit length",
        Writer().long_form().long_tagged(-21000, "abcd").name_data("OAK", "Oak door").bytes(), 1,
        "OAK", "Oak door");
    add("the same bytes without the marker read the length as the next tag",
        Writer().long_tagged(-21000, "abcd").name_data("OAK", "Oak door").bytes(), -1, "", "");
    add("long record before the marker",
        Writer().long_record(std::string(70000, 'q')).name_data("OAK", "Oak door").bytes(), 1,
        "OAK", "Oak door");
    add("long record after the marker and a long tag",
        Writer()
            .long_form()
            .long_tagged(-20001, "x")
            .long_record("payload")
            .name_data("OAK", "Oak door")
            .bytes(),
        1, "OAK", "Oak door");
    add("field blocks with the long name only",
        Writer().field_names("", "Only long", false, true).bytes(), 1, "", "Only long");
    add("sized block of fields 400 to 499", Writer().field_names("PD1", "Door one").bytes(), 1,
        "PD1", "Door one");
    {
        FieldBlocks blocks;
        blocks.header_only(BLOCK_TWO_BYTE, 7, 7)
            .two_byte(1, {5, 6, 7})
            .eight_byte(415, {"BIRCH"})
            .sized(481, {tagged::name_field("Birch")})
            .end();
        add("empty block, two-byte and eight-byte blocks", Writer().field_blocks(blocks).bytes(), 1,
            "BIRCH", "Birch");
    }
    {
        FieldBlocks blocks;
        blocks.header_only(BLOCK_EIGHT_BYTE, 300, 200).sized(415, {tagged::name_field("X")}).end();
        add("block with first above end holds no fields", Writer().field_blocks(blocks).bytes(), 1,
            "X", "");
    }
    add("walk stops at the first name data",
        Writer().name_data("ONE", "First").name_data("TWO", "Second").bytes(), 1, "ONE", "First");
    add("field-block record stops the walk",
        Writer().field_names("FB", "Fields").name_data("ND", "Later").bytes(), 1, "FB", "Fields");

    add("empty file", "", -1, "", "");
    add("one byte", "\xAB", -1, "", "");
    add("positive tag", Writer().tag(5).name_data("OAK", "x").bytes(), -1, "", "");
    add("tag zero", Writer().tag(0).bytes(), -1, "", "");
    add("header cut off", Writer().i16(-7).u16(0).bytes(), -1, "", "");
    add("long record length cut off", Writer().tag(TAG_LONG_RECORD).u16(4).bytes(), -1, "", "");
    add("long tag length cut off after the marker",
        Writer().long_form().tag(-21000).raw("\x01\x02\x03").bytes(), -1, "", "");
    add("record length past the end", Writer().header(-9, 0, 0, 65535).raw("short").bytes(), -1, "",
        "");
    add("32-bit length of 4 GiB", Writer().tag(TAG_LONG_RECORD).u32(0xFFFFFFFFu).bytes(), -1, "",
        "");
    add("no name data anywhere", Writer().record(-2, "a").record(-3, "bc").bytes(), -1, "", "");
    add("block type above 3 after the names", sized_names_then("\x04"), -1, "OAK", "Oak door");
    add("negative block type after the names", sized_names_then("\xFF"), -1, "OAK", "Oak door");
    add("file ends before BLOCK_END", sized_names_then(""), -1, "OAK", "Oak door");
    {
        FieldBlocks blocks;
        blocks.header_only(BLOCK_SIZED, 415, 416).raw(std::string("\x0A\x00OAK", 5));
        add("short-name field cut off is not copied", Writer().field_blocks(blocks).bytes(), -1, "",
            "");
    }
    {
        FieldBlocks blocks;
        blocks.header_only(BLOCK_SIZED, 10, 11).raw(std::string("\x00\x80", 2)).end();
        add("sized field length above 32767", Writer().field_blocks(blocks).bytes(), -1, "", "");
    }
    {
        FieldBlocks blocks;
        blocks.header_only(BLOCK_SIZED, 10, 12).raw(std::string("\x30\x75xx", 4));
        add("a skipped field running past the end of the file",
            Writer().field_blocks(blocks).bytes(), -1, "", "");
    }
    add("block numbers cut off", Writer().tag(TAG_FIELD_BLOCKS).raw("\x03\x9F").bytes(), -1, "",
        "");
    add("name data with fewer than 56 bytes",
        Writer().tag(TAG_NAME_DATA).raw(std::string("PARTIAL\0\0\0\0\0\0\0\0Lo", 17)).bytes(), 1,
        "PARTIAL", "Lo");
    add("name data behind a header, cut off inside the short name",
        Writer().header(TAG_NAME_DATA, 1, 0, 56).raw("AB").bytes(), 1, "AB", "");
    add("stored names without terminators stay inside their fields",
        Writer().tag(TAG_NAME_DATA).raw(std::string(56, 'N')).bytes(), 1, std::string(14, 'N'),
        std::string(40, 'N'));
    {
        FieldBlocks blocks;
        blocks.sized(415, {tagged::name_field("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 120)})
            .sized(481, {std::string(60, 'L')})
            .end();
        add("over-long and over-wide name fields are cut to their buffers",
            Writer().field_blocks(blocks).bytes(), 1, "ABCDEFGHIJKLMN", std::string(40, 'L'));
    }
    // The file is read a few KiB at a time: names whose tag, header or
    // fields fall on either side of such a boundary (at 4,096 bytes), and a
    // step back over it, read the same as anywhere else.
    static const char* const across[] = {
        "bare name data across a read boundary", "name data behind a header across a read boundary",
        "field blocks across a read boundary", "name data cut off at a read boundary"};
    for (int pad = 4070; pad <= 4100; ++pad) {
        Writer padded;
        padded.record(-1, std::string(static_cast<size_t>(pad), 'p'));
        add(across[0], Writer(padded).name_data_bare("BARE", "Bare names").bytes(), 1, "BARE",
            "Bare names");
        add(across[1], Writer(padded).name_data("HDR", "With header").bytes(), 1, "HDR",
            "With header");
        add(across[2], Writer(padded).field_names("FLD", "In fields").bytes(), 1, "FLD",
            "In fields");
        add(across[3],
            Writer(padded).tag(TAG_NAME_DATA).raw(std::string("CUT\0\0\0\0\0\0\0", 10)).bytes(), 1,
            "CUT", "");
    }
    return cases;
}

TEST_F(NameReaderTest, ReadsTheNamesOrFailsAsTheFormatSays) {
    for (const ReaderCase& c : reader_cases()) {
        SCOPED_TRACE(c.what);
        ReadOutcome out = read(c.bytes);
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(out.short_name, c.short_name);
        EXPECT_EQ(out.long_name, c.long_name);
        EXPECT_TRUE(out.zero_after_names);
    }
}

TEST_F(NameReaderTest, FieldBlocksClearTheRecordAndStopAtBlockEnd) {
    FieldBlocks blocks;
    blocks.sized(481, {tagged::name_field("Long")}).end();
    dos_.add_file("C:\\F.DAT", blocks.bytes() + "tail");
    DosFile* file = dos_fopen("C:\\F.DAT", "rb");
    ASSERT_NE(file, nullptr);
    NameRecord record;
    std::strcpy(record.short_name, "stale");
    EXPECT_EQ(read_field_blocks(file, &record), 1);
    EXPECT_EQ(std::string(record.short_name), "");
    EXPECT_EQ(std::string(record.long_name), "Long");
    char rest[5] = {};
    EXPECT_EQ(dos_fread(rest, 1, 4, file), 4u);  // nothing behind BLOCK_END was read
    EXPECT_EQ(std::string(rest), "tail");
    dos_fclose(file);
}

}  // namespace
