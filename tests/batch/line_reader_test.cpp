// Reading a batch program's lines at their offsets, and its labels.
#include "batch/line_reader.h"

#include <string>
#include <vector>

#include "batch/session.h"
#include "tests/batch/batch_fixture.h"
#include "tests/support/memory_file_dos.h"
#include "tests/support/test_platform.h"

namespace {

using batch_test::BatchTest;

std::vector<std::string> all_lines(const char* path) {
    std::vector<std::string> lines;
    char line[BATCH_LINE_SIZE];
    long at = 0, next = 0;
    while (read_batch_line(path, at, line, sizeof line, &next) == 1) {
        lines.emplace_back(line);
        EXPECT_GT(next, at);
        at = next;
    }
    return lines;
}

TEST_F(BatchTest, LinesEndsAndCtrlZ) {
    std::string longer(300, 'x');
    put("L.BAT", "one\r\ntwo\n\r\n" + longer + "\r\nafter long\r\nlast\x1Anever");
    std::vector<std::string> lines = all_lines("L.BAT");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "one");
    EXPECT_EQ(lines[1], "two");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], std::string(BATCH_LINE_SIZE - 1, 'x'));  // cut, and the rest skipped
    EXPECT_EQ(lines[4], "after long");
    EXPECT_EQ(lines[5], "last");
    char line[BATCH_LINE_SIZE];
    long next = 0;
    EXPECT_LT(read_batch_line("NONE.BAT", 0, line, sizeof line, &next), 0);
    put("E.BAT", "");
    EXPECT_EQ(read_batch_line("E.BAT", 0, line, sizeof line, &next), 0);
}

// Files in memory that give at most three bytes a read.
class ThreeByteReads : public dos::MemoryFileDos {
  public:
    long read(int handle, void* buffer, unsigned long count) override {
        return MemoryFileDos::read(handle, buffer, count < 3 ? count : 3);
    }
};

TEST(LineReader, ReadsThatGiveLessThanAskedMakeTheSameLines) {
    ThreeByteReads dos;
    std::string longer(300, 'x');
    dos.add_file("C:\\L.BAT", "one\r\ntwo\n\r\n" + longer + "\r\nafter long\r\nlast\x1Anever");
    TestPlatform platform(TestPlatformOptions().with_dos(&dos));
    std::vector<std::string> lines = all_lines("C:\\L.BAT");
    const std::vector<std::string> expected = {
        "one", "two", "", std::string(BATCH_LINE_SIZE - 1, 'x'), "after long", "last"};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(dos.all_closed());
}

TEST_F(BatchTest, LabelsByTheirFirstEightCharacters) {
    put("L.BAT",
        "ECHO 0\r\n:first\r\nECHO 1\r\n  :Second here\r\nECHO 2\r\n:LONGLABEL1\r\nECHO 3\r\n");
    long offset = -1;
    char line[BATCH_LINE_SIZE];
    long next = 0;
    ASSERT_TRUE(find_label("L.BAT", "FIRST", &offset));
    ASSERT_EQ(read_batch_line("L.BAT", offset, line, sizeof line, &next), 1);
    EXPECT_STREQ(line, "ECHO 1");
    ASSERT_TRUE(find_label("L.BAT", ":second", &offset));
    ASSERT_EQ(read_batch_line("L.BAT", offset, line, sizeof line, &next), 1);
    EXPECT_STREQ(line, "ECHO 2");
    ASSERT_TRUE(find_label("L.BAT", "LONGLABEL9", &offset));
    ASSERT_EQ(read_batch_line("L.BAT", offset, line, sizeof line, &next), 1);
    EXPECT_STREQ(line, "ECHO 3");
    EXPECT_FALSE(find_label("L.BAT", "THIRD", &offset));
    EXPECT_FALSE(find_label("L.BAT", "", &offset));
}

}  // namespace
