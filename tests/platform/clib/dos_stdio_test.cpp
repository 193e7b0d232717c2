// The buffered streams over the drive layer: text and binary modes, line
// reads, seeks, appends, the fixed stream table and failures reported.
#include "platform/clib/dos_stdio.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/support/faulty_dos.h"
#include "tests/support/gtest/platform_test.h"

namespace {

class StdioStreams : public DriveCTest {
  protected:
    std::string host(const char* name) { return c_ + "/" + name; }

    std::vector<std::string> lines(const char* path, const char* mode, int size) {
        std::vector<std::string> result;
        DosFile* file = dos_fopen(path, mode);
        if (file == nullptr) return {"<no file>"};
        std::vector<char> buffer(static_cast<size_t>(size));
        while (dos_fgets(buffer.data(), size, file) != nullptr) result.push_back(buffer.data());
        EXPECT_TRUE(dos_feof(file));
        EXPECT_FALSE(dos_ferror(file));
        dos_fclose(file);
        return result;
    }
};

using Lines = std::vector<std::string>;

TEST_F(StdioStreams, TextWritesTurnLineFeedsIntoCrLf) {
    DosFile* file = dos_fopen("C:\\OUT.TXT", "w");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(dos_fputs("one\ntwo", file), 0);
    EXPECT_EQ(dos_fputc('\n', file), '\n');
    EXPECT_EQ(dos_fprintf(file, "%s %d\n\n", "three", 3), 9);
    EXPECT_EQ(dos_fwrite("a\r\nb", 1, 4, file), 4u);
    EXPECT_EQ(dos_fclose(file), 0);
    EXPECT_EQ(read_file(host("OUT.TXT")), "one\r\ntwo\r\nthree 3\r\n\r\na\r\r\nb");

    file = dos_fopen("C:\\BIN.DAT", "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(dos_fputs("one\ntwo\n", file), 0);
    EXPECT_EQ(dos_fclose(file), 0);
    EXPECT_EQ(read_file(host("BIN.DAT")), "one\ntwo\n");
}

TEST_F(StdioStreams, TextReadsTurnCrLfIntoLfAndEndAtCtrlZ) {
    write_file(host("IN.TXT"),
               "a\r\nb\rc\r\n\r\nlast\x1A"
               "after\r\n");
    EXPECT_EQ(lines("C:\\IN.TXT", "r", 80), (Lines{"a\n", "b\rc\n", "\n", "last"}));
    EXPECT_EQ(lines("C:\\IN.TXT", "rb", 80), (Lines{"a\r\n", "b\rc\r\n", "\r\n",
                                                    "last\x1A"
                                                    "after\r\n"}));

    DosFile* file = dos_fopen("C:\\IN.TXT", "rt");
    ASSERT_NE(file, nullptr);
    char buffer[64];
    EXPECT_EQ(dos_fread(buffer, 1, sizeof buffer, file), 11u);
    EXPECT_EQ(std::string(buffer, 11), "a\nb\rc\n\nlast");
    EXPECT_TRUE(dos_feof(file));
    EXPECT_EQ(dos_fgetc(file), DOS_EOF);
    dos_fclose(file);
}

TEST_F(StdioStreams, CrLfAcrossTheBufferEdgeIsOneLineFeed) {
    for (size_t before : {4094u, 4095u, 4096u, 8191u}) {
        SCOPED_TRACE(before);
        std::string text(before, 'x');
        text += "\r\nend\r\n";
        write_file(host("EDGE.TXT"), text);
        Lines got = lines("C:\\EDGE.TXT", "r", 10000);
        EXPECT_EQ(got, (Lines{std::string(before, 'x') + "\n", "end\n"}));
    }
}

TEST_F(StdioStreams, LineReadsStopAtNMinusOneBytes) {
    write_file(host("L.TXT"), "abcdefg\r\nhi");
    EXPECT_EQ(lines("C:\\L.TXT", "r", 4), (Lines{"abc", "def", "g\n", "hi"}));
    EXPECT_EQ(lines("C:\\L.TXT", "rb", 4), (Lines{"abc", "def", "g\r\n", "hi"}));
    DosFile* file = dos_fopen("C:\\L.TXT", "r");
    ASSERT_NE(file, nullptr);
    char one[1] = {'x'};
    EXPECT_EQ(dos_fgets(one, 1, file), one);  // room for the terminator only
    EXPECT_EQ(one[0], '\0');
    EXPECT_EQ(dos_fgetc(file), 'a');
    dos_fclose(file);
    write_file(host("EMPTY.TXT"), "");
    EXPECT_EQ(lines("C:\\EMPTY.TXT", "r", 80), Lines{});
}

TEST_F(StdioStreams, SeeksAndTellsInBinaryReads) {
    std::string bytes;
    for (int i = 0; i < 10000; ++i) bytes += static_cast<char>('a' + i % 26);
    write_file(host("S.DAT"), bytes);
    DosFile* file = dos_fopen("C:\\S.DAT", "rb");
    ASSERT_NE(file, nullptr);
    char buffer[8];
    ASSERT_EQ(dos_fread(buffer, 1, 4, file), 4u);
    EXPECT_EQ(dos_ftell(file), 4);
    // Each step reads two bytes after its seek.
    struct Step {
        long offset;
        int origin;
        long at;
    };
    const Step steps[] = {
        {10, dos::SEEK_FROM_CURRENT, 14},   {-6, dos::SEEK_FROM_CURRENT, 10},
        {5000, dos::SEEK_FROM_START, 5000}, {-3, dos::SEEK_FROM_END, 9997},
        {0, dos::SEEK_FROM_START, 0},       {4100, dos::SEEK_FROM_CURRENT, 4102},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        ASSERT_EQ(dos_fseek(file, s.offset, s.origin), 0);
        EXPECT_EQ(dos_ftell(file), s.at);
        ASSERT_EQ(dos_fread(buffer, 1, 2, file), 2u);
        EXPECT_EQ(buffer[0], bytes[static_cast<size_t>(s.at)]);
        EXPECT_EQ(buffer[1], bytes[static_cast<size_t>(s.at) + 1]);
    }
    EXPECT_NE(dos_fseek(file, -20000, dos::SEEK_FROM_CURRENT), 0);
    EXPECT_NE(dos_fseek(file, LONG_MAX, dos::SEEK_FROM_CURRENT), 0);
    // Past the end is allowed; a read there finds the end.
    ASSERT_EQ(dos_fseek(file, 1L << 32, dos::SEEK_FROM_START), 0);
    EXPECT_EQ(dos_fread(buffer, 1, 1, file), 0u);
    EXPECT_TRUE(dos_feof(file));
    // A large read goes past the buffer and keeps the position true.
    ASSERT_EQ(dos_fseek(file, 1, dos::SEEK_FROM_START), 0);
    std::vector<char> large(9000);
    ASSERT_EQ(dos_fread(large.data(), 1, large.size(), file), large.size());
    EXPECT_EQ(std::string(large.data(), large.size()), bytes.substr(1, 9000));
    EXPECT_EQ(dos_ftell(file), 9001);
    EXPECT_EQ(dos_fread(large.data(), 1000, 2, file), 0u);  // 999 bytes left: no whole item
    EXPECT_TRUE(dos_feof(file));
    ASSERT_EQ(dos_fseek(file, 0, dos::SEEK_FROM_START), 0);
    EXPECT_FALSE(dos_feof(file));
    dos_fclose(file);
}

TEST_F(StdioStreams, AShortReadIsTheEndOfTheFile) {
    dos::FaultyDos counting(test_platform_.drives());
    test_platform_.platform.dos = &counting;
    write_file(host("R.DAT"), std::string(1300, 'r'));
    // Through the buffer and straight into the caller's: the one read that
    // gives fewer bytes than asked ends the transfer, and the end is seen.
    for (size_t asked : {size_t{2000}, size_t{8192}}) {
        SCOPED_TRACE(asked);
        counting.clear();
        DosFile* file = dos_fopen("C:\\R.DAT", "rb");
        ASSERT_NE(file, nullptr);
        std::vector<char> buffer(asked);
        EXPECT_EQ(dos_fread(buffer.data(), 1, asked, file), 1300u);
        EXPECT_EQ(counting.calls(dos::FaultyDos::READ), 1);
        EXPECT_TRUE(dos_feof(file));
        EXPECT_FALSE(dos_ferror(file));
        EXPECT_EQ(dos_ftell(file), 1300);
        EXPECT_EQ(std::string(buffer.data(), 1300), std::string(1300, 'r'));
        dos_fclose(file);
    }
    test_platform_.platform.dos = test_platform_.drives();
}

TEST_F(StdioStreams, ReadWriteStreamsMixWritesAndReads) {
    DosFile* file = dos_fopen("C:\\RW.DAT", "wb+");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(dos_fwrite("0123456789", 1, 10, file), 10u);
    EXPECT_EQ(dos_ftell(file), 10);
    ASSERT_EQ(dos_fseek(file, 2, dos::SEEK_FROM_START), 0);
    char buffer[4] = {};
    ASSERT_EQ(dos_fread(buffer, 1, 3, file), 3u);
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_EQ(dos_fwrite("ab", 1, 2, file), 2u);  // at position 5
    ASSERT_EQ(dos_fseek(file, 0, dos::SEEK_FROM_START), 0);
    char all[16] = {};
    EXPECT_EQ(dos_fread(all, 1, sizeof all, file), 10u);
    EXPECT_EQ(std::string(all, 10), "01234ab789");
    EXPECT_EQ(dos_fclose(file), 0);

    file = dos_fopen("C:\\RW.DAT", "r+b");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(dos_fseek(file, -1, dos::SEEK_FROM_END), 0);
    EXPECT_EQ(dos_fputc('Z', file), 'Z');
    EXPECT_EQ(dos_fclose(file), 0);
    EXPECT_EQ(read_file(host("RW.DAT")), "01234ab78Z");

    // Writing a stream opened for reading only fails and says so.
    file = dos_fopen("C:\\RW.DAT", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(dos_fwrite("x", 1, 1, file), 0u);
    EXPECT_TRUE(dos_ferror(file));
    dos_fclose(file);
    EXPECT_EQ(read_file(host("RW.DAT")), "01234ab78Z");
}

TEST_F(StdioStreams, AppendsGoToTheEnd) {
    write_file(host("LOG.TXT"), "first\r\n");
    DosFile* file = dos_fopen("C:\\LOG.TXT", "a");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(dos_ftell(file), 7);
    dos_fputs("second\n", file);
    EXPECT_EQ(dos_fclose(file), 0);
    file = dos_fopen("C:\\NEW.DAT", "ab");  // created when missing
    ASSERT_NE(file, nullptr);
    dos_fputs("x\n", file);
    EXPECT_EQ(dos_fclose(file), 0);
    EXPECT_EQ(read_file(host("LOG.TXT")), "first\r\nsecond\r\n");
    EXPECT_EQ(read_file(host("NEW.DAT")), "x\n");
}

TEST_F(StdioStreams, OpenFailuresAndTheFixedTable) {
    make_host_dir(host("DIR"));
    EXPECT_EQ(dos_fopen("C:\\MISSING.TXT", "r"), nullptr);
    EXPECT_EQ(dos_fopen("C:\\DIR", "rb"), nullptr);
    EXPECT_EQ(dos_fopen("C:\\NODIR\\X.TXT", "w"), nullptr);
    EXPECT_EQ(dos_fopen("C:\\X.TXT", "q"), nullptr);
    EXPECT_EQ(dos_fopen("C:\\X.TXT", "rx"), nullptr);

    write_file(host("X.TXT"), "x");
    std::vector<DosFile*> open;
    for (int i = 0; i < DOS_MAX_STREAMS; ++i) {
        DosFile* file = dos_fopen("C:\\X.TXT", "r");
        ASSERT_NE(file, nullptr) << i;
        open.push_back(file);
    }
    EXPECT_EQ(dos_fopen("C:\\X.TXT", "r"), nullptr);
    EXPECT_EQ(dos_fclose(open.back()), 0);
    open.back() = dos_fopen("C:\\X.TXT", "r");
    EXPECT_NE(open.back(), nullptr);
    for (DosFile* file : open) EXPECT_EQ(dos_fclose(file), 0);
    EXPECT_EQ(dos_fclose(nullptr), DOS_EOF);
}

TEST(StdioStreamsLeft, AnEndingTestPlatformClosesStreamsLeftOpen) {
    {
        TestPlatform platform;
        std::string c = platform.map_drive('C');
        ASSERT_NE(platform.drives(), nullptr);
        for (int i = 0; i < DOS_MAX_STREAMS; ++i) {
            DosFile* file = dos_fopen("C:\\LEFT.TXT", "w");
            ASSERT_NE(file, nullptr);
            dos_fputs("kept\n", file);
        }
        EXPECT_EQ(dos_fopen("C:\\MORE.TXT", "w"), nullptr);
    }
    TestPlatform platform;
    platform.map_drive('C');
    ASSERT_NE(platform.drives(), nullptr);
    DosFile* file = dos_fopen("C:\\NEXT.TXT", "w");
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(dos_fclose(file), 0);
    EXPECT_EQ(dos_fcloseall(), 0);
}

TEST_F(StdioStreams, LongFormattedTextIsWrittenWhole) {
    std::string long_text(5000, 'q');
    DosFile* file = dos_fopen("C:\\P.TXT", "w");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(dos_fprintf(file, "<%s>\n", long_text.c_str()), 5003);
    EXPECT_EQ(dos_fclose(file), 0);
    EXPECT_EQ(read_file(host("P.TXT")), "<" + long_text + ">\r\n");
}

TEST_F(StdioStreams, FailedWritesAndClosesAreReported) {
    dos::FaultyDos faulty(test_platform_.drives());
    test_platform_.platform.dos = &faulty;

    faulty.fail(dos::FaultyDos::WRITE, 1, 3);  // a short write, as a full disk gives
    DosFile* file = dos_fopen("C:\\W.DAT", "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(dos_fputs("hello", file), 0);  // still buffered
    EXPECT_EQ(dos_fflush(file), DOS_EOF);
    EXPECT_TRUE(dos_ferror(file));
    EXPECT_EQ(dos_fclose(file), 0);  // nothing was left to write
    EXPECT_EQ(read_file(host("W.DAT")), "hel");

    faulty.clear();
    faulty.fail(dos::FaultyDos::WRITE, 1, dos::ERR_DISK_FULL);
    file = dos_fopen("C:\\W.DAT", "w");
    ASSERT_NE(file, nullptr);
    dos_fputs("data\n", file);
    EXPECT_EQ(dos_fclose(file), DOS_EOF);

    faulty.clear();
    faulty.fail(dos::FaultyDos::CLOSE, 1, dos::ERR_WRITE_FAULT);
    file = dos_fopen("C:\\W.DAT", "w");
    ASSERT_NE(file, nullptr);
    dos_fputs("data\n", file);
    EXPECT_EQ(dos_fclose(file), DOS_EOF);
    EXPECT_EQ(read_file(host("W.DAT")), "data\r\n");

    faulty.clear();
    faulty.fail(dos::FaultyDos::READ, 1, dos::ERR_READ_FAULT);
    file = dos_fopen("C:\\W.DAT", "r");
    ASSERT_NE(file, nullptr);
    char line[16];
    EXPECT_EQ(dos_fgets(line, sizeof line, file), nullptr);
    EXPECT_TRUE(dos_ferror(file));
    EXPECT_FALSE(dos_feof(file));
    dos_fclose(file);
    test_platform_.platform.dos = test_platform_.drives();
}

}  // namespace
