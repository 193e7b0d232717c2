#include "console/viewer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/input.h"
#include "console/view_console.h"
#include "tests/console/viewer_fixture.h"
#include "tests/support/faulty_dos.h"

namespace {

constexpr char NAME[] = "DRAVELIN.TXT";

std::string numbered_lines(int count, const char* prefix = "line ") {
    std::string text;
    for (int i = 0; i < count; ++i) text += prefix + std::to_string(i) + "\r\n";
    return text;
}

std::string line_label(int i) { return "line " + std::to_string(i); }

// The start offset of every line of a text, as the viewer counts lines.
std::vector<int32_t> line_starts(const std::string& text) {
    std::vector<int32_t> starts;
    size_t at = 0;
    while (at < text.size()) {
        starts.push_back(static_cast<int32_t>(at));
        size_t end = text.find('\n', at);
        size_t piece = end == std::string::npos ? text.size() - at : end + 1 - at;
        if (piece > 255) piece = 255;
        at += piece;
    }
    return starts;
}

class Viewer : public ViewerFixture {
  protected:
    int16_t view(const std::string& contents) {
        put_file(NAME, contents);
        return view_text_file(NAME, NAME);
    }
    void keys(std::initializer_list<int> scan_codes) {
        for (int scan : scan_codes) console_.push_extended(scan);
    }
    int bells() const {
        const std::string& out = console_.output();
        return static_cast<int>(std::count(out.begin(), out.end(), '\a'));
    }
    // The text on text row k (screen row k + 3).
    std::string text_row(int k) const { return console_.row_trimmed(k + FIRST_TEXT_ROW); }
    void expect_rows_show_lines(int first_line, int rows) {
        for (int k = 0; k < rows; ++k)
            EXPECT_EQ(text_row(k), line_label(first_line + k)) << "text row " << k;
    }
    // Captures REVIEW.$$$ as it is when the viewer reads its first key.
    void capture_index_at_first_key() {
        console_.on_first_read = [this] { index_at_first_key_ = file_bytes("REVIEW.$$$"); };
    }
    std::vector<int32_t> captured_entries() const {
        std::vector<int32_t> entries(index_at_first_key_.size() / 4);
        for (size_t i = 0; i < entries.size(); ++i) {
            uint32_t word = 0;
            for (int b = 0; b < 4; ++b)
                word |= static_cast<uint32_t>(
                            static_cast<unsigned char>(index_at_first_key_[4 * i + b]))
                        << (8 * b);
            entries[i] = static_cast<int32_t>(word);
        }
        return entries;
    }

    static constexpr int UP = 72, DOWN = 80, PGUP = 73, PGDN = 81, LEFT = 75, RIGHT = 77, HOME = 71,
                         END = 79;
    std::string index_at_first_key_;
};

TEST_F(Viewer, ScreenLayoutAndAttributes) {
    EXPECT_EQ(view(numbered_lines(30)), 0);
    EXPECT_EQ(console_.row_trimmed(1), NAME);
    for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(console_.attr_at(1, column), 0x07);
        EXPECT_EQ(console_.char_at(2, column), ' ');
        EXPECT_EQ(console_.attr_at(2, column), 0x70);
        EXPECT_EQ(console_.char_at(23, column), ' ');
        EXPECT_EQ(console_.attr_at(23, column), 0x70);
        EXPECT_EQ(console_.attr_at(3, column), 0x07);
        EXPECT_EQ(console_.attr_at(22, column), 0x07);
        EXPECT_EQ(console_.attr_at(24, column), 0x07);
    }
    expect_rows_show_lines(0, VIEW_ROWS);
    EXPECT_EQ(console_.row_trimmed(24), "Use Arrows to move");
    EXPECT_EQ(console_.row_trimmed(25), "");
    EXPECT_EQ(console_.clear_count(), 1);
    // The stand-by message came before the text, and is gone.
    const std::string& out = console_.output();
    ASSERT_NE(out.find("Please Stand By"), std::string::npos);
    EXPECT_LT(out.find("Please Stand By"), out.find("line 0"));
    EXPECT_EQ(motion_axes, AXIS_VERTICAL | AXIS_HORIZONTAL);
}

TEST_F(Viewer, NormalCloseRemovesTheIndexAndReleasesEveryBuffer) {
    EXPECT_EQ(view(numbered_lines(25)), 0);
    EXPECT_FALSE(file_exists("REVIEW.$$$"));
    EXPECT_EQ(heap_.blocks_in_use(), 0);
    EXPECT_EQ(console_.output().find("(KEY)"), std::string::npos);
    EXPECT_EQ(console_.keys_read(), 0);  // closed by the end of input, read as Esc
}

TEST_F(Viewer, EmptyFile) {
    capture_index_at_first_key();
    console_.push_keys("x");
    keys({UP, DOWN, PGUP, PGDN, LEFT, RIGHT, HOME, END});
    EXPECT_EQ(view(""), 0);
    for (int k = 0; k < VIEW_ROWS; ++k) EXPECT_EQ(text_row(k), "");
    EXPECT_EQ(captured_entries(), std::vector<int32_t>(20, 0));
    EXPECT_EQ(console_.scroll_count(), 0);
    EXPECT_EQ(bells(), 0);
}

TEST_F(Viewer, FewerThanTwentyLinesDoNotScroll) {
    std::string text = numbered_lines(5);
    capture_index_at_first_key();
    keys({DOWN, PGDN, UP, PGUP});
    EXPECT_EQ(view(text), 0);
    expect_rows_show_lines(0, 5);
    for (int k = 5; k < VIEW_ROWS; ++k) EXPECT_EQ(text_row(k), "");
    std::vector<int32_t> expected = line_starts(text);
    expected.resize(20, static_cast<int32_t>(text.size()));
    EXPECT_EQ(captured_entries(), expected);
    EXPECT_EQ(console_.scroll_count(), 0);
    EXPECT_EQ(bells(), 0);
}

TEST_F(Viewer, IndexOfALongerFileHoldsEveryLineAndTheEnd) {
    std::string text = numbered_lines(57);
    capture_index_at_first_key();
    console_.push_keys("x");
    EXPECT_EQ(view(text), 0);
    std::vector<int32_t> expected = line_starts(text);
    expected.push_back(static_cast<int32_t>(text.size()));
    EXPECT_EQ(captured_entries(), expected);
}

TEST_F(Viewer, ExactlyTwentyLinesOneDown) {
    std::string text = numbered_lines(20);
    capture_index_at_first_key();
    keys({DOWN});
    EXPECT_EQ(view(text), 0);
    std::vector<int32_t> expected = line_starts(text);
    expected.push_back(static_cast<int32_t>(text.size()));
    EXPECT_EQ(captured_entries(), expected);  // 21 entries
    for (int k = 0; k < 19; ++k) EXPECT_EQ(text_row(k), line_label(k + 1));
    EXPECT_EQ(text_row(19), "");
    EXPECT_EQ(bells(), 1);
}

TEST_F(Viewer, RowBlankedAtTheEndStaysBlankOnARedraw) {
    keys({DOWN, HOME});
    EXPECT_EQ(view(numbered_lines(20)), 0);
    EXPECT_EQ(text_row(18), line_label(19));
    EXPECT_EQ(text_row(19), "");
}

TEST_F(Viewer, LineThatCannotBeFetchedRingsOnceAndEndsThePage) {
    std::string text = numbered_lines(60);
    // The file shrinks after the index was built: no line below can be read.
    console_.on_first_read = [&] { put_file(NAME, text.substr(0, 100)); };
    keys({PGDN});
    EXPECT_EQ(view(text), 0);
    EXPECT_EQ(bells(), 1);
    EXPECT_EQ(console_.scroll_count(), 1);
    EXPECT_EQ(text_row(19), "");
}

TEST_F(Viewer, RightDoesNotPassTheLimitFromAnOffsetThatEndGave) {
    std::string line(251, '.');
    for (int i = 0; i < 251; ++i) line[i] = static_cast<char>('A' + i % 26);
    keys({END, RIGHT});
    EXPECT_EQ(view(line + "\r\n"), 0);
    EXPECT_EQ(text_row(0), line.substr(171));
}

TEST_F(Viewer, ExactlyTwentyLinesSecondDownDoesNothing) {
    keys({DOWN, DOWN, DOWN});
    EXPECT_EQ(view(numbered_lines(20)), 0);
    EXPECT_EQ(bells(), 1);
    EXPECT_EQ(console_.scroll_count(), 1);
    EXPECT_EQ(text_row(0), line_label(1));
}

TEST_F(Viewer, ExactlyTwentyLinesDownThenUp) {
    keys({DOWN, UP});
    EXPECT_EQ(view(numbered_lines(20)), 0);
    expect_rows_show_lines(0, VIEW_ROWS);
    EXPECT_EQ(bells(), 1);
}

TEST_F(Viewer, DownAndUpMoveOneLine) {
    keys({DOWN, DOWN, DOWN, UP});
    EXPECT_EQ(view(numbered_lines(100)), 0);
    expect_rows_show_lines(2, VIEW_ROWS);
    EXPECT_EQ(console_.scroll_count(), 4);
    EXPECT_EQ(bells(), 0);
}

TEST_F(Viewer, PageDownMovesNineteenLines) {
    keys({PGDN, PGDN});
    EXPECT_EQ(view(numbered_lines(100)), 0);
    expect_rows_show_lines(38, VIEW_ROWS);
}

TEST_F(Viewer, PageDownWithTenLinesLeftStopsAtTheBell) {
    keys({PGDN, PGDN});
    EXPECT_EQ(view(numbered_lines(30)), 0);
    // Ten steps show lines 10..29, the eleventh blanks the bottom row.
    for (int k = 0; k < 19; ++k) EXPECT_EQ(text_row(k), line_label(k + 11));
    EXPECT_EQ(text_row(19), "");
    EXPECT_EQ(bells(), 1);
    EXPECT_EQ(console_.scroll_count(), 11);
}

TEST_F(Viewer, PageUpAtTheTopIsSilent) {
    keys({PGUP, DOWN, DOWN, DOWN, PGUP, UP});
    EXPECT_EQ(view(numbered_lines(60)), 0);
    expect_rows_show_lines(0, VIEW_ROWS);
    EXPECT_EQ(bells(), 0);
    EXPECT_EQ(console_.scroll_count(), 6);
}

TEST_F(Viewer, LongLineBecomesTwoLines) {
    std::string long_line(300, 'x');
    for (int i = 0; i < 300; ++i) long_line[i] = static_cast<char>('a' + i % 26);
    std::string text = long_line + "\r\nnext\r\n";
    keys({END});
    EXPECT_EQ(view(text), 0);
    // End: the longest slot holds 255 characters, so the offset is 175.
    EXPECT_EQ(text_row(0), long_line.substr(175, 80));
    EXPECT_EQ(text_row(1), "");  // 45 characters, shorter than the offset
    EXPECT_EQ(text_row(2), "");
}

TEST_F(Viewer, LongLinePiecesFromColumnOne) {
    std::string long_line(300, 'y');
    long_line[254] = 'E';
    long_line[255] = 'S';
    EXPECT_EQ(view(long_line + "\r\nnext\r\n"), 0);
    EXPECT_EQ(text_row(0), long_line.substr(0, 80));
    EXPECT_EQ(text_row(1), "S" + std::string(44, 'y'));
    EXPECT_EQ(text_row(2), "next");
}

TEST_F(Viewer, ControlBytesAreRemovedAndHighBytesShown) {
    EXPECT_EQ(view("a\tb\x01"
                   "c\x1b"
                   "d\x80\xff\x7f\r\n\x07\r\nend\r\n"),
              0);
    EXPECT_EQ(text_row(0), "abcd\x80\xff\x7f");
    EXPECT_EQ(text_row(1), "");
    EXPECT_EQ(text_row(2), "end");
    EXPECT_EQ(bells(), 0);  // the line's bell byte never reached the screen
}

TEST_F(Viewer, RightStopsAtOneHundredSeventyFive) {
    std::string line(255, '.');
    for (int i = 0; i < 255; ++i) line[i] = static_cast<char>('A' + i % 26);
    for (int i = 0; i < 36; ++i) keys({RIGHT});
    EXPECT_EQ(view(line + "\r\n"), 0);
    EXPECT_EQ(text_row(0), line.substr(175));
}

TEST_F(Viewer, RightFromOneHundredSeventy) {
    std::string line(255, '.');
    for (int i = 0; i < 255; ++i) line[i] = static_cast<char>('A' + i % 26);
    for (int i = 0; i < 34; ++i) keys({RIGHT});
    EXPECT_EQ(view(line + "\r\n"), 0);
    EXPECT_EQ(text_row(0), line.substr(170, 80));
}

TEST_F(Viewer, LeftHomeAndEndMoveTheColumns) {
    std::string line(120, '-');
    for (int i = 0; i < 120; ++i) line[i] = static_cast<char>('a' + i % 26);
    std::string text = line + "\r\nshort\r\n";
    keys({RIGHT, RIGHT, LEFT});
    EXPECT_EQ(view(text), 0);
    EXPECT_EQ(text_row(0), line.substr(5, 80));
    EXPECT_EQ(text_row(1), "");  // shorter than the offset
    console_ = {};
    keys({LEFT, LEFT});
    EXPECT_EQ(view(text), 0);
    EXPECT_EQ(text_row(0), line.substr(0, 80));
    EXPECT_EQ(text_row(1), "short");
    console_ = {};
    keys({END});
    EXPECT_EQ(view(text), 0);
    EXPECT_EQ(text_row(0), line.substr(40));
    console_ = {};
    keys({END, HOME});
    EXPECT_EQ(view(text), 0);
    EXPECT_EQ(text_row(0), line.substr(0, 80));
}

TEST_F(Viewer, EndWithShortLinesStaysAtColumnOne) {
    std::string text = std::string(80, 'w') + "\r\nab\r\n";
    keys({RIGHT, END});
    EXPECT_EQ(view(text), 0);
    EXPECT_EQ(text_row(0), std::string(80, 'w'));
    EXPECT_EQ(text_row(1), "ab");
}

TEST_F(Viewer, CtrlBClosesAndOtherKeysDoNothing) {
    console_.push_keys("a\r ");
    console_.push_key(2);
    keys({DOWN});
    EXPECT_EQ(view(numbered_lines(40)), 0);
    expect_rows_show_lines(0, VIEW_ROWS);
    EXPECT_EQ(console_.keys_left(), 2u);  // the Down after Ctrl+B was never read
    EXPECT_FALSE(file_exists("REVIEW.$$$"));
}

TEST_F(Viewer, EscapeCloses) {
    console_.push_key(27);
    keys({DOWN});
    EXPECT_EQ(view(numbered_lines(40)), 0);
    expect_rows_show_lines(0, VIEW_ROWS);
    EXPECT_EQ(console_.keys_left(), 2u);
}

TEST_F(Viewer, MouseMovesAndItsRightButtonCloses) {
    attach_mouse();
    console_.set_idle_polls(1000);
    // Each get_key first reads motion until a zero vertical count and waits
    // for the buttons to be up; then it polls motion and buttons in turn.
    const std::pair<int16_t, int16_t> motions[] = {
        {0, 0}, {0, 9},           // down
        {0, 0}, {0, 5},  {0, 5},  // down, over two polls
        {0, 0}, {30, 0},          // right
        {0, 0}, {0, 0},           // the left button: nothing
        {0, 0}, {0, 0},           // the right button: close
        {0, 0}, {0, 9},           // would move down if the viewer were still open
    };
    for (auto [h, v] : motions) mouse_.push_motion(h, v);
    const uint16_t states[] = {0, 0, 0, 0, 0, 0, 0, 0, BUTTON_LEFT, 0, 0, BUTTON_RIGHT, 0};
    for (uint16_t buttons : states) mouse_.push_buttons(buttons);
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += std::string(10, static_cast<char>('a' + i % 26)) + line_label(i) + "\r\n";
    EXPECT_EQ(view(text), 0);
    EXPECT_EQ(text_row(0), "ccccc" + line_label(2));
    EXPECT_EQ(text_row(19), "vvvvv" + line_label(21));
    EXPECT_EQ(mouse_.motions_left(), 2u);
    EXPECT_EQ(mouse_.states_left(), 0u);
    EXPECT_FALSE(file_exists("REVIEW.$$$"));
}

TEST_F(Viewer, EarlierIndexFileIsEmptiedWhenTheTextOpens) {
    put_file("REVIEW.$$$", std::string(5000, 'Z'));
    std::string text = numbered_lines(3);
    capture_index_at_first_key();
    console_.push_keys("x");
    EXPECT_EQ(view(text), 0);
    EXPECT_EQ(index_at_first_key_.size(), 80u);
    EXPECT_EQ(index_at_first_key_.find('Z'), std::string::npos);
    EXPECT_FALSE(file_exists("REVIEW.$$$"));
}

TEST_F(Viewer, FileOfMoreThan32767LinesReachesItsLastLine) {
    const int count = 40000;
    for (int i = 0; i < count / 19 + 5; ++i) keys({PGDN});
    EXPECT_EQ(view(numbered_lines(count)), 0);
    for (int k = 0; k < 19; ++k) EXPECT_EQ(text_row(k), line_label(count - 19 + k));
    EXPECT_EQ(text_row(19), "");
    EXPECT_EQ(bells(), 1);
}

TEST_F(Viewer, FileOfMoreThan32767LinesScrollsBackFromItsEnd) {
    const int count = 40000;
    for (int i = 0; i < count / 19 + 5; ++i) keys({PGDN});
    keys({UP, UP});
    EXPECT_EQ(view(numbered_lines(count)), 0);
    expect_rows_show_lines(count - 21, VIEW_ROWS);
    EXPECT_EQ(bells(), 1);
}

TEST_F(Viewer, MissingFileLeavesTheStandByScreen) {
    EXPECT_EQ(view_text_file("TITLE", "NOSUCH.TXT"), -1);
    EXPECT_EQ(console_.row_trimmed(1), "TITLE");
    EXPECT_EQ(console_.row_trimmed(3), "Please Stand By");
    EXPECT_EQ(console_.attr_at(3, 1), 0x70);
    EXPECT_EQ(console_.attr_at(3, 16), 0x07);
    EXPECT_EQ(console_.attr_at(2, 80), 0x70);
    EXPECT_EQ(console_.row_trimmed(24), "");
    EXPECT_EQ(heap_.blocks_in_use(), 0);
    EXPECT_FALSE(file_exists("REVIEW.$$$"));
}

TEST_F(Viewer, IndexThatCannotBeCreated) {
    make_dir("REVIEW.$$$");
    EXPECT_EQ(view(numbered_lines(3)), -3);
    EXPECT_EQ(heap_.blocks_in_use(), 0);
    EXPECT_EQ(console_.output().find("(KEY)"), std::string::npos);
}

TEST_F(Viewer, IndexThatCannotBeWrittenWholeIsOneThatCannotBeCreated) {
    // Over 16 Ki lines: the index goes out in several writes.
    const std::string text = numbered_lines(40000);
    struct Case {
        const char* what;
        int nth;
        long result;
        bool repeat;
    };
    const Case cases[] = {
        {"disk full from the first write", 1, dos::ERR_DISK_FULL, true},
        {"a short write of the first block of entries", 2, 10, false},
        {"a write of nothing at the last block", 4, 0, false},
    };
    put_file(NAME, text);
    for (const Case& c : cases) {
        dos::FaultyDos layer(test_platform_.drives());
        layer.fail(dos::FaultyDos::WRITE, c.nth, c.result, c.repeat);
        platform_.dos = &layer;
        EXPECT_EQ(view_text_file(NAME, NAME), -3) << c.what;
        platform_.dos = test_platform_.drives();
        EXPECT_GE(layer.calls(dos::FaultyDos::WRITE), c.nth) << c.what;
        EXPECT_EQ(heap_.blocks_in_use(), 0) << c.what;
        EXPECT_FALSE(file_exists("REVIEW.$$$")) << c.what;
        EXPECT_EQ(file_bytes(NAME), text) << c.what;
        EXPECT_EQ(console_.output().find("(KEY)"), std::string::npos) << c.what;
    }
    // The same file with the index written whole.
    EXPECT_EQ(view_text_file(NAME, NAME), 0);
}

TEST_F(Viewer, HeapOfExactlyTheViewersBuffersIsEnough) {
    heap::ArenaHeap exact(heap::ArenaHeap::footprint(80) + 20 * heap::ArenaHeap::footprint(256));
    platform_.heap = &exact;
    keys({DOWN});
    EXPECT_EQ(view(numbered_lines(30)), 0);
    expect_rows_show_lines(1, VIEW_ROWS);
    EXPECT_EQ(console_.output().find("(KEY)"), std::string::npos);
    EXPECT_EQ(exact.blocks_in_use(), 0);
    EXPECT_EQ(exact.free_blocks(), 1);
}

TEST_F(Viewer, SlotThatCannotBeObtained) {
    // Room for the message buffer and three slots.
    heap::ArenaHeap small(heap::ArenaHeap::footprint(80) + 3 * heap::ArenaHeap::footprint(256));
    platform_.heap = &small;
    put_file("REVIEW.$$$", "old contents");
    console_.push_keys(" ");  // the key the allocation report waits for
    EXPECT_EQ(view(numbered_lines(30)), -2);
    EXPECT_EQ(console_.keys_read(), 1);
    EXPECT_NE(console_.output().find("MALLOC: Out of Memory : XX (KEY)\n"), std::string::npos);
    EXPECT_EQ(small.blocks_in_use(), 0);
    EXPECT_EQ(console_.output().find("FREE:"), std::string::npos);
    ASSERT_TRUE(file_exists("REVIEW.$$$"));
    EXPECT_EQ(file_bytes("REVIEW.$$$"), "");
}

TEST_F(Viewer, MessageBufferThatCannotBeObtained) {
    heap::ArenaHeap tiny(64);
    platform_.heap = &tiny;
    console_.push_keys(" ");
    EXPECT_EQ(view(numbered_lines(30)), -2);
    EXPECT_NE(console_.output().find("MALLOC: Out of Memory : %standby (KEY)\n"),
              std::string::npos);
    EXPECT_FALSE(file_exists("REVIEW.$$$"));
    EXPECT_EQ(console_.output().find("line 0"), std::string::npos);
}

}  // namespace
