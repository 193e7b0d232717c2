#include "console/view_console.h"

#include <cstring>
#include <string>

#include "tests/console/console_fixture.h"

namespace {

class ViewConsole : public ConsoleFixture {};

TEST_F(ViewConsole, StripControlCharsClosesTheGaps) {
    struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {"a\tb\r\n", "ab"},
        {"\x01\x02x\x1fy\x7f", "xy\x7f"},
        {"\x80\xff text", "\x80\xff text"},
        {"\t\t", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        char buffer[LINE_SIZE];
        std::strcpy(buffer, c.input.c_str());
        EXPECT_EQ(strip_control_chars(buffer), static_cast<int>(c.expected.size())) << c.input;
        EXPECT_EQ(std::string(buffer), c.expected);
    }
}

TEST_F(ViewConsole, PutRepeatedWritesCountCharacters) {
    goto_row_col(5, 3);
    put_repeated(4, '*');
    put_repeated(0, '!');
    put_repeated(-2, '!');
    EXPECT_EQ(console_.row_trimmed(5), "  ****");
    EXPECT_EQ(console_.output(), "****");
}

class DrawRow : public ViewConsole {
  protected:
    void SetUp() override {
        ViewConsole::SetUp();
        for (int k = 0; k < VIEW_ROWS; ++k) {
            slots_[k] = storage_[k];
            storage_[k][0] = '\0';
        }
    }
    char storage_[VIEW_ROWS][LINE_SIZE];
    char* slots_[VIEW_ROWS];
};

TEST_F(DrawRow, ShowsTheSlotFromTheOffsetOnRowKPlusThree) {
    std::strcpy(storage_[4], "0123456789");
    draw_view_row(4, 3, slots_);
    EXPECT_EQ(console_.row_trimmed(7), "3456789");
}

TEST_F(DrawRow, ClearsWhatTheRowHeldBefore) {
    goto_row_col(3, 1);
    con::ConsoleApi& screen = console_;
    screen.write("old text here", 13);
    std::strcpy(storage_[0], "new");
    draw_view_row(0, 0, slots_);
    EXPECT_EQ(console_.row_trimmed(3), "new");
}

TEST_F(DrawRow, LineShorterThanTheOffsetIsBlank) {
    std::strcpy(storage_[0], "abc");
    goto_row_col(3, 1);
    console_.write("xxxx", 4);
    draw_view_row(0, 4, slots_);
    EXPECT_EQ(console_.row_trimmed(3), "");
    draw_view_row(0, 3, slots_);  // exactly as long as the offset: nothing left to show
    EXPECT_EQ(console_.row_trimmed(3), "");
}

TEST_F(DrawRow, WritesAtMostEightyCharacters) {
    std::string line(200, 'a');
    for (int i = 0; i < 200; ++i) line[i] = static_cast<char>('A' + i % 26);
    std::strcpy(storage_[19], line.c_str());
    draw_view_row(19, 5, slots_);
    EXPECT_EQ(console_.row_text(22), line.substr(5, 80));
    EXPECT_EQ(console_.row_trimmed(23), "");  // nothing ran over into the bar row
}

TEST_F(ViewConsole, ScrollWindowMovesRowsAndFillsWithTheFillAttribute) {
    for (int row = 3; row <= 22; ++row) {
        goto_row_col(row, 1);
        std::string label = "row" + std::to_string(row);
        console_.write(label.c_str(), label.size());
    }
    goto_row_col(1, 1);
    console_.write("title", 5);
    scroll_window(1, 3, 80, 22, 1);
    EXPECT_EQ(console_.row_trimmed(3), "row4");
    EXPECT_EQ(console_.row_trimmed(21), "row22");
    EXPECT_EQ(console_.row_trimmed(22), "");
    EXPECT_EQ(console_.attr_at(22, 40), scroll_fill_attr);
    EXPECT_EQ(console_.row_trimmed(1), "title");
    scroll_window(1, 3, 80, 22, -1);
    EXPECT_EQ(console_.row_trimmed(3), "");
    EXPECT_EQ(console_.row_trimmed(4), "row4");
    EXPECT_EQ(console_.row_trimmed(22), "row22");
    EXPECT_EQ(console_.scroll_count(), 2);
    scroll_window(1, 3, 80, 22, 0);  // no lines: the whole window is blanked
    for (int row = 3; row <= 22; ++row) EXPECT_EQ(console_.row_trimmed(row), "") << row;
    EXPECT_EQ(console_.row_trimmed(1), "title");
}

}  // namespace
