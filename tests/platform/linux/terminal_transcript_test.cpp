// The terminal console when standard output is not a terminal: the bytes
// as written, screen controls as line breaks, never an escape sequence;
// and the bytes of a piped standard input as the keys.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/linux/terminal_console.h"

namespace {

// A console writing into a pipe and reading keys from another.
class Transcript : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(pipe(out_), 0);
        ASSERT_EQ(pipe(in_), 0);
        fcntl(out_[0], F_SETFL, O_NONBLOCK);
        con::TerminalOptions options;
        options.input_fd = in_[0];
        options.output_fd = out_[1];
        options.error_fd = out_[1];  // same pipe: shows the order of the two
        options.output_is_terminal = 0;
        options.input_is_terminal = 0;
        options.utf8 = 1;
        console = std::make_unique<con::TerminalConsole>(options);
    }
    void TearDown() override {
        console.reset();
        for (int fd : {out_[0], out_[1], in_[0], in_[1]})
            if (fd >= 0) close(fd);
    }
    std::string output() {
        console->flush();
        std::string text;
        char buffer[4096];
        ssize_t got;
        while ((got = read(out_[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(got));
        return text;
    }
    void put(const std::string& text) { console->write(text.data(), text.size()); }
    void type(const std::string& bytes) {
        ASSERT_EQ(::write(in_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void end_input() {
        close(in_[1]);
        in_[1] = -1;
    }

    int out_[2] = {-1, -1};
    int in_[2] = {-1, -1};
    std::unique_ptr<con::TerminalConsole> console;
};

TEST_F(Transcript, BytesReachThePipeExactlyAsWritten) {
    std::string bytes("Caf\x82 \x84\x01\x1b\x7f\xdb\r\n\b\a", 14);
    put(bytes);
    EXPECT_EQ(output(), bytes);
}

TEST_F(Transcript, ScreenControlsBecomeLineBreaksAndNothingElse) {
    put("start");
    console->clear_screen();      // a line break
    console->goto_row_col(1, 1);  // already there: nothing
    put("title");
    console->set_attribute(0x70);  // nothing
    console->goto_row_col(2, 1);   // another row: a line break
    put("bar");
    console->goto_row_col(2, 10);  // same row, not column 1: nothing
    put("x");
    console->goto_row_col(2, 1);  // column 1 from another column: a line break
    put("again");
    console->clear_to_end_of_row();                  // nothing
    console->bios_scroll(6, 1, 0x07, 3, 1, 22, 80);  // nothing
    console->bios_scroll(7, 1, 0x07, 3, 1, 22, 80);  // nothing
    console->goto_row_col(2, 1);                     // column 1 from another column
    EXPECT_EQ(output(), "start\ntitle\nbarx\nagain\n");
}

TEST_F(Transcript, ViewerScreenReadsOneRowALine) {
    // The viewer's opening: title, a bar of 80 blanks, the stand-by text,
    // then the text rows and the hint.
    console->set_attribute(0x07);
    console->clear_screen();
    console->goto_row_col(1, 1);
    put("DRAVELIN.TXT");
    console->set_attribute(0x70);
    console->goto_row_col(2, 1);
    put(std::string(80, ' '));
    console->goto_row_col(3, 1);
    put("Please Stand By");
    console->goto_row_col(23, 1);
    put(std::string(80, ' '));
    console->set_attribute(0x07);
    for (int k = 0; k < 3; ++k) {
        console->goto_row_col(k + 3, 1);
        console->clear_to_end_of_row();
        put("line " + std::to_string(k));
    }
    console->goto_row_col(24, 1);
    put("Use Arrows to move");
    std::string expected = "\nDRAVELIN.TXT\n" + std::string(80, ' ') + "\nPlease Stand By\n" +
                           std::string(80, ' ') + "\nline 0\nline 1\nline 2\nUse Arrows to move";
    EXPECT_EQ(output(), expected);
}

TEST_F(Transcript, WrittenLineFeedMovesTheTranscriptRow) {
    put("one\n");
    console->goto_row_col(2, 1);  // the line feed already went there
    put("two");
    EXPECT_EQ(output(), "one\ntwo");
}

TEST_F(Transcript, ErrorTextFollowsTheBufferedOutput) {
    put("out ");
    const char error[] = "Keyboard input ended.\n";
    console->write_error(error, sizeof error - 1);
    EXPECT_EQ(output(), "out Keyboard input ended.\n");
}

TEST_F(Transcript, PipedBytesAreTheKeysThenInputEndsForGood) {
    type(std::string("ab\r\nc\n\x84\x1b[B\x1b", 11));
    end_input();
    std::vector<int> keys;
    while (console->key_waiting()) {
        int key = console->read_key();
        if (key == con::KEY_INPUT_ENDED) break;
        keys.push_back(key);
        ASSERT_LT(keys.size(), 20u);
    }
    EXPECT_EQ(keys, (std::vector<int>{'a', 'b', 13, 'c', 13, 0x84, 0, 80, 27}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(console->key_waiting());
        EXPECT_EQ(console->read_key(), con::KEY_INPUT_ENDED);
    }
}

TEST_F(Transcript, KeyTestAnswersNoWhileNothingCame) {
    EXPECT_FALSE(console->key_waiting());
    type("z");
    EXPECT_TRUE(console->key_waiting());
    EXPECT_EQ(console->read_key(), 'z');
    EXPECT_FALSE(console->key_waiting());
}

TEST_F(Transcript, AWaitForAKeyWithALimitEndsWhenTheKeyComesOrTheInputEnds) {
    EXPECT_FALSE(console->wait_key(0));  // nothing came: the time ran out
    type("k");
    EXPECT_TRUE(console->wait_key(60000));  // at once, not after the minute
    EXPECT_EQ(console->read_key(), 'k');
    end_input();
    EXPECT_TRUE(console->wait_key(60000));
    EXPECT_EQ(console->read_key(), con::KEY_INPUT_ENDED);
}

TEST_F(Transcript, MouseReportingNeverWritesToAPipe) {
    console->set_mouse_reporting(true);
    console->restore_terminal();
    EXPECT_EQ(output(), "");
}

}  // namespace
