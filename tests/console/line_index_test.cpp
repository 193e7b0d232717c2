#include "console/line_index.h"

#include <cstddef>
#include <string>
#include <vector>

#include "platform/api/platform.h"
#include "platform/clib/dos_stdio.h"
#include "tests/console/viewer_fixture.h"

namespace {

class LineIndex : public ViewerFixture {
  protected:
    // The index entries and line count that index_remaining_lines gives
    // for a file of these bytes, from its start.
    std::vector<int32_t> scanned(const std::string& bytes, int32_t* count) {
        put_file("T.TXT", bytes);
        DosFile* text = dos_fopen("T.TXT", "rb");
        DosFile* index = dos_fopen("I.IDX", "wb+");
        EXPECT_NE(text, nullptr);
        EXPECT_NE(index, nullptr);
        *count = 0;
        index_remaining_lines(text, index, count);
        dos_fclose(index);
        dos_fclose(text);
        std::string raw = file_bytes("I.IDX");
        std::vector<int32_t> entries(raw.size() / 4);
        for (size_t i = 0; i < entries.size(); ++i) {
            uint32_t word = 0;
            for (int b = 0; b < 4; ++b)
                word |= static_cast<uint32_t>(static_cast<unsigned char>(raw[4 * i + b]))
                        << (8 * b);
            entries[i] = static_cast<int32_t>(word);
        }
        return entries;
    }
    // The same, one line read at a time.
    std::vector<int32_t> line_by_line(const std::string& bytes, int32_t* count) {
        put_file("T.TXT", bytes);
        DosFile* text = dos_fopen("T.TXT", "rb");
        std::vector<int32_t> entries;
        char line[LINE_SIZE];
        *count = 0;
        for (;;) {
            entries.push_back(static_cast<int32_t>(dos_ftell(text)));
            if (!read_text_line(text, line)) break;
            ++*count;
        }
        dos_fclose(text);
        return entries;
    }
};

std::string pattern(size_t size, char end) {
    std::string text(size, 'x');
    if (size > 0) text.back() = end;
    return text;
}

// Texts whose lines the block scan must cut as line reads do.
std::vector<std::string> block_scan_cases() {
    std::string long_mixed;
    for (int i = 0; i < 3000; ++i) long_mixed += pattern(static_cast<size_t>(i % 600), '\n');
    return {
        "",
        "a",
        "\n",
        "\n\n\n",
        "abc\r\ndef\r\n",
        "abc\r\ndef",
        pattern(254, '\n'),
        pattern(255, '\n'),
        pattern(256, '\n'),
        pattern(255, 'x'),
        pattern(256, 'x'),
        pattern(510, 'x') + "\n",
        pattern(300, '\n') + pattern(45, 'y'),
        std::string(70000, 'z'),                     // lines across block ends
        std::string(65535, 'q') + "\n\nend",         // a line feed at a block's end
        std::string(65536 * 2 - 10, '\n') + "tail",  // many empty lines
        long_mixed,
        // Long lines cut into pieces where the batch of entries fills up.
        std::string(16370, '\n') + pattern(5000, '\n') + std::string(200, '\n') +
            pattern(300, 'x') + "\n" + std::string(16400, '\n'),
        // A long line's end in the middle of a run of short lines.
        std::string(40, '\n') + pattern(1000, '\n') + std::string(3, '\n') + pattern(257, '\n'),
    };
}

// A scratch room with no space at all: the scan falls back on small blocks.
class FullScratchRoom : public scratch::ScratchApi {
  public:
    void* take(size_t) override {
        ++asked;
        return nullptr;
    }
    void give_back(void*) override {}
    void remove_on_signal(const char*) override {}
    void keep_on_signal(const char*) override {}
    int asked = 0;
};

TEST_F(LineIndex, BlockScanCutsLinesAsLineReadsDo) {
    for (const std::string& text : block_scan_cases()) {
        int32_t scanned_count = -1;
        int32_t read_count = -1;
        std::vector<int32_t> expected = line_by_line(text, &read_count);
        EXPECT_EQ(scanned(text, &scanned_count), expected) << "size " << text.size();
        EXPECT_EQ(scanned_count, read_count) << "size " << text.size();
    }
}

TEST_F(LineIndex, BlockScanWithoutScratchRoomCutsLinesTheSameWay) {
    FullScratchRoom full;
    scratch::ScratchApi* saved = g_platform->scratch;
    g_platform->scratch = &full;
    for (const std::string& text : block_scan_cases()) {
        int32_t scanned_count = -1;
        int32_t read_count = -1;
        std::vector<int32_t> expected = line_by_line(text, &read_count);
        EXPECT_EQ(scanned(text, &scanned_count), expected) << "size " << text.size();
        EXPECT_EQ(scanned_count, read_count) << "size " << text.size();
    }
    g_platform->scratch = saved;
    EXPECT_GT(full.asked, 0);
}

TEST_F(LineIndex, ScanStartsWhereTheTextFileStands) {
    std::string text = "skip me\nline a\nline b\n";
    put_file("T.TXT", text);
    DosFile* file = dos_fopen("T.TXT", "rb");
    DosFile* index = dos_fopen("I.IDX", "wb+");
    char line[LINE_SIZE];
    ASSERT_EQ(read_text_line(file, line), 1);
    int32_t count = 20;
    index_remaining_lines(file, index, &count);
    EXPECT_EQ(count, 22);
    int32_t offsets[3] = {0, 0, 0};
    for (int32_t k = 0; k < 3; ++k) {
        dos_fseek(index, 4 * k, dos::SEEK_FROM_START);
        unsigned char bytes[4];
        ASSERT_EQ(dos_fread(bytes, 1, 4, index), 4u);
        offsets[k] = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24;
    }
    EXPECT_EQ(offsets[0], 8);
    EXPECT_EQ(offsets[1], 15);
    EXPECT_EQ(offsets[2], static_cast<int32_t>(text.size()));
    dos_fclose(index);
    dos_fclose(file);
}

TEST_F(LineIndex, FetchReadsTheLineThroughItsEntry) {
    put_file("T.TXT", "zero\r\none\r\ntwo");
    DosFile* text = dos_fopen("T.TXT", "rb");
    DosFile* index = dos_fopen("I.IDX", "wb+");
    const int32_t entries[] = {0, 6, 11, 14, -5};
    ASSERT_EQ(write_index_entries(index, entries, 5), 1);
    char line[LINE_SIZE];
    EXPECT_EQ(fetch_line(index, text, 1, line), 1);
    EXPECT_STREQ(line, "one\r\n");
    EXPECT_EQ(fetch_line(index, text, 2, line), 1);
    EXPECT_STREQ(line, "two");
    EXPECT_EQ(fetch_line(index, text, 0, line), 1);
    EXPECT_STREQ(line, "zero\r\n");
    EXPECT_EQ(fetch_line(index, text, 3, line), 0);  // the end of the file
    EXPECT_STREQ(line, "");
    EXPECT_EQ(fetch_line(index, text, 4, line), 0);  // an entry no file offset can be
    EXPECT_EQ(fetch_line(index, text, 5, line), 0);  // past the last entry
    dos_fclose(index);
    dos_fclose(text);
}

}  // namespace
