// The terminal console on a real pseudo-terminal, in this process: the
// bytes it sends (colours, the scroll region, UTF-8 glyphs) as a VT screen
// sees them, raw mode and its restoration, and keys with mouse reports
// through the shared input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <memory>
#include <string>

#include "platform/linux/terminal_console.h"
#include "platform/linux/terminal_mouse.h"
#include "tests/support/pty_session.h"

namespace {

class TerminalOnPty : public ::testing::Test {
  protected:
    void SetUp() override { open_console(1); }
    void TearDown() override {
        mouse.reset();
        console.reset();
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }
    // The window is as large as the screen model: larger than the DOS screen.
    void open_console(int utf8, const char* codeset = nullptr, int rows = 30, int columns = 100) {
        struct winsize size = {};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
        fcntl(master_, F_SETFL, O_NONBLOCK);
        ASSERT_EQ(tcgetattr(slave_, &initial_), 0);
        con::TerminalOptions options;
        options.input_fd = slave_;
        options.output_fd = slave_;
        options.error_fd = slave_;
        options.utf8 = utf8;
        options.codeset = codeset;
        console = std::make_unique<con::TerminalConsole>(options);
        mouse = std::make_unique<mouse::TerminalMouse>(console.get(), true);
    }
    // Everything the console sent, also fed to the screen model.
    std::string sent() {
        console->flush();
        std::string bytes;
        for (;;) {
            struct pollfd input = {master_, POLLIN, 0};
            if (poll(&input, 1, 50) <= 0) break;
            char buffer[4096];
            ssize_t got = read(master_, buffer, sizeof buffer);
            if (got <= 0) break;
            bytes.append(buffer, static_cast<size_t>(got));
        }
        screen.feed(bytes);
        return bytes;
    }
    void put(const std::string& text) { console->write(text.data(), text.size()); }
    void type(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void fill_text_rows() {
        console->set_attribute(0x07);
        console->clear_screen();
        console->set_attribute(0x70);
        console->goto_row_col(2, 1);
        put(std::string(80, ' '));
        console->goto_row_col(23, 1);
        put(std::string(80, ' '));
        console->set_attribute(0x07);
        for (int k = 0; k < 20; ++k) {
            console->goto_row_col(k + 3, 1);
            console->clear_to_end_of_row();
            put("line " + std::to_string(k));
        }
        console->goto_row_col(24, 1);
        put("Use Arrows to move");
        sent();
    }

    int master_ = -1;
    int slave_ = -1;
    struct termios initial_ = {};
    std::unique_ptr<con::TerminalConsole> console;
    std::unique_ptr<mouse::TerminalMouse> mouse;
    ptytest::VtScreen screen{30, 100};  // a terminal larger than the DOS screen
};

TEST_F(TerminalOnPty, RawModeWithoutEchoThenRestored) {
    EXPECT_TRUE(console->output_is_terminal());
    EXPECT_TRUE(console->input_is_terminal());
    struct termios now;
    ASSERT_EQ(tcgetattr(slave_, &now), 0);
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_NE(now.c_lflag & ISIG, 0u);  // Ctrl+C still interrupts
    mouse.reset();
    console.reset();
    ASSERT_EQ(tcgetattr(slave_, &now), 0);
    EXPECT_EQ(now.c_lflag, initial_.c_lflag);
    EXPECT_EQ(now.c_iflag, initial_.c_iflag);
    EXPECT_EQ(now.c_oflag, initial_.c_oflag);
}

TEST_F(TerminalOnPty, AttributesAreTheCgaColours) {
    struct Case {
        uint8_t attribute;
        const char* sgr;
        int fg, bg;
        bool reverse;
    };
    // Light grey on black is the terminal's own colours and black on light
    // grey its reverse video: on a light theme the screen stays light.
    const Case cases[] = {
        {0x07, "\x1b[0m", -1, -1, false},        // light grey on black
        {0x70, "\x1b[0;7m", -1, -1, true},       // black on light grey
        {0x1F, "\x1b[0;97;44m", 97, 44, false},  // white on blue
        {0x4E, "\x1b[0;93;41m", 93, 41, false},  // yellow on red
        {0x32, "\x1b[0;32;46m", 32, 46, false},  // green on cyan
        {0x08, "\x1b[0;90;40m", 90, 40, false},  // dark grey
        {0x0F, "\x1b[0;97;40m", 97, 40, false},  // white on black
    };
    console->set_attribute(0x5D);  // none of the cases
    console->clear_screen();
    sent();
    int column = 1;
    for (const Case& c : cases) {
        console->set_attribute(c.attribute);
        console->goto_row_col(1, column);
        put("X");
        std::string bytes = sent();
        EXPECT_NE(bytes.find(c.sgr), std::string::npos) << int(c.attribute);
        EXPECT_EQ(screen.foreground_at(1, column), c.fg) << int(c.attribute);
        EXPECT_EQ(screen.background_at(1, column), c.bg) << int(c.attribute);
        EXPECT_EQ(screen.reverse_at(1, column), c.reverse) << int(c.attribute);
        ++column;
    }
}

TEST_F(TerminalOnPty, UpperHalfAndControlBytesShowAsTheirGlyphs) {
    console->clear_screen();
    put(std::string("\x84\x82\xe1\xc9\xcd\xbb \x01\x1b\x7f\x10", 11));
    std::string bytes = sent();
    EXPECT_EQ(screen.row_trimmed(1), "äéß╔═╗ ☺←⌂►");
    EXPECT_EQ(bytes.find('\x01'), std::string::npos);
    EXPECT_EQ(bytes.find('\x10'), std::string::npos);
    EXPECT_EQ(bytes.find('\x7f'), std::string::npos);
}

// Without UTF-8 no byte of the code page goes out raw: it would be some
// other character of the terminal's set, or none. The terminal's own set
// gets its own characters, the ASCII stand-ins where it has none.
TEST_F(TerminalOnPty, WithoutUtf8TheGlyphsAreInTheTerminalsCharacterSet) {
    struct Case {
        const char* codeset;
        std::string shown;  // as the terminal's set encodes it
    };
    const Case cases[] = {
        {nullptr, "s?ca-|+#"},                 // ASCII: the stand-ins
        {"ANSI_X3.4-1968", "s?ca-|+#"},        // the C locale's name for it
        {"ISO-8859-1", "\xdf?\xa2\xe4-|+#"},   // Latin-1 has ß ¢ ä
        {"ISO-8859-15", "\xdf?\xa2\xe4-|+#"},  // so has Latin-9
        {"NO-SUCH-CODESET", "s?ca-|+#"},       // iconv does not know it
    };
    for (const Case& c : cases) {
        TearDown();
        open_console(0, c.codeset);
        console->clear_screen();
        sent();
        put(std::string("\xe1\x01\x9b\x84\xcd\xb3\xc9\xdb\x07", 9));
        std::string bytes = sent();
        std::string text;
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\x1b') {
                while (i < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[i + 1])))
                    ++i;
                ++i;  // the sequence's final letter
            } else if (bytes[i] != '\a') {
                text.push_back(bytes[i]);
            }
        }
        EXPECT_EQ(text, c.shown) << (c.codeset ? c.codeset : "none");
        EXPECT_NE(bytes.find('\a'), std::string::npos);  // the bell rings
        for (char byte : bytes)
            EXPECT_FALSE(byte == '\x01' || byte == '\x9b') << (c.codeset ? c.codeset : "none");
    }
}

TEST_F(TerminalOnPty, TeletypeControls) {
    console->clear_screen();
    put("ab\ncd");      // a line feed starts a new line at column 1
    put("\rX");         // carriage return
    put("\nxyz\b\bQ");  // backspace moves back without erasing
    put("\a");
    sent();
    EXPECT_EQ(screen.row_trimmed(1), "ab");
    EXPECT_EQ(screen.row_trimmed(2), "Xd");
    EXPECT_EQ(screen.row_trimmed(3), "xQz");
    EXPECT_EQ(screen.bells(), 1);
    EXPECT_EQ(console->cursor_row(), 3);
    EXPECT_EQ(console->cursor_column(), 3);
}

TEST_F(TerminalOnPty, WritingPastRow25ScrollsOnlyTheDosScreen) {
    console->clear_screen();
    put("top");
    console->goto_row_col(2, 1);
    put("second");
    sent();  // the screen is shown before it scrolls
    console->goto_row_col(25, 1);
    put("last\nnext");
    // A full last row wraps and scrolls too.
    put(std::string(76, '=') + "+");
    sent();
    EXPECT_EQ(screen.row_trimmed(1), "");
    EXPECT_EQ(screen.row_trimmed(23), "last");
    EXPECT_EQ(screen.row_trimmed(24), "next" + std::string(76, '='));
    EXPECT_EQ(screen.row_trimmed(25), "+");
    EXPECT_EQ(screen.row_trimmed(26), "");  // rows below the DOS screen untouched
    EXPECT_FALSE(screen.scroll_region_set());
    EXPECT_EQ(console->char_at(24, 1), 'n');
}

TEST_F(TerminalOnPty, OneLineStepUsesTheScrollRegion) {
    fill_text_rows();
    console->bios_scroll(6, 1, 0x07, 3, 1, 22, 80);
    console->goto_row_col(22, 1);
    console->clear_to_end_of_row();
    put("line 20");
    std::string bytes = sent();
    EXPECT_LE(bytes.size(), 200u);
    EXPECT_NE(bytes.find("\x1b[3;22r"), std::string::npos);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(screen.row_trimmed(k + 3), "line " + std::to_string(k + 1));
    EXPECT_TRUE(screen.reverse_at(2, 1));  // the bars stay, in reverse video
    EXPECT_TRUE(screen.reverse_at(23, 80));
    EXPECT_EQ(screen.background_at(2, 1), -1);
    EXPECT_EQ(screen.row_trimmed(24), "Use Arrows to move");
    EXPECT_FALSE(screen.scroll_region_set());

    // One step back down: reverse index at the region's top.
    console->bios_scroll(7, 1, 0x07, 3, 1, 22, 80);
    console->goto_row_col(3, 1);
    console->clear_to_end_of_row();
    put("line 0");
    bytes = sent();
    EXPECT_LE(bytes.size(), 200u);
    for (int k = 0; k < 20; ++k) EXPECT_EQ(screen.row_trimmed(k + 3), "line " + std::to_string(k));
}

TEST_F(TerminalOnPty, ScrollFillUsesItsAttribute) {
    fill_text_rows();
    console->set_attribute(0x70);
    console->bios_scroll(6, 1, 0x1F, 3, 1, 22, 80);
    sent();
    EXPECT_EQ(screen.row_trimmed(22), "");
    EXPECT_EQ(screen.background_at(22, 40), 44);
    EXPECT_EQ(console->attr_at(22, 40), 0x1F);
}

TEST_F(TerminalOnPty, NarrowWindowAndBlankingScrollRepaintTheirCells) {
    fill_text_rows();
    for (int row = 3; row <= 8; ++row) {
        console->goto_row_col(row, 1);
        put(std::string(6, static_cast<char>('a' + row)));
    }
    console->bios_scroll(6, 2, 0x07, 3, 1, 8, 4);  // columns 1-4 of rows 3-8, two up
    sent();
    EXPECT_EQ(screen.row_trimmed(3), "ffffdd");  // row 5's first four, row 3's rest
    EXPECT_EQ(screen.row_trimmed(6), "iiiigg");
    EXPECT_EQ(screen.row_trimmed(7), "    hh");  // the freed rows of the window
    EXPECT_EQ(screen.row_trimmed(8), "    ii");
    EXPECT_EQ(screen.row_trimmed(9), "line 6");
    console->bios_scroll(6, 0, 0x07, 10, 1, 12, 80);  // 0 lines: blank the window
    sent();
    for (int row = 10; row <= 12; ++row) EXPECT_EQ(screen.row_trimmed(row), "");
    EXPECT_EQ(screen.row_trimmed(13), "line 10");
}

TEST_F(TerminalOnPty, RedrawPaintsTheShadowAgain) {
    fill_text_rows();
    console->goto_row_col(5, 7);
    console->redraw();
    console->flush();
    ptytest::VtScreen fresh;  // what a cleared terminal shows after the repaint
    std::string bytes;
    char buffer[8192];
    ssize_t got;
    while ((got = read(master_, buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(got));
    fresh.feed(bytes);
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(fresh.row_trimmed(row), screen.row_trimmed(row)) << row;
    EXPECT_TRUE(fresh.reverse_at(2, 1));
    EXPECT_EQ(fresh.background_at(2, 1), -1);
    EXPECT_EQ(fresh.cursor_row(), 5);
    EXPECT_EQ(fresh.cursor_column(), 7);
}

TEST_F(TerminalOnPty, KeysThroughTheTerminal) {
    type(
        "\x1b[B"
        "\xc3\xa4"
        "\r");
    std::vector<int> keys;
    for (int i = 0; i < 4; ++i) keys.push_back(console->read_key());
    EXPECT_EQ(keys, (std::vector<int>{0, 80, 0x84, 13}));
    type("\x1b");  // a lone Esc comes out once no further byte follows
    EXPECT_EQ(console->read_key(), 27);
}

TEST_F(TerminalOnPty, MouseReportsGoToTheDriverAndKeysAreKept) {
    mouse->call(0, 0, 0, 0);
    mouse->call(11, 0, 0, 0);  // the program's first query: it polls from here on
    std::string bytes = sent();
    EXPECT_NE(bytes.find("\x1b[?1003h"), std::string::npos);
    EXPECT_TRUE(screen.mouse_reporting());
    EXPECT_TRUE(screen.mouse_sgr());
    type("x\x1b[<35;5;5M\x1b[<35;5;6My\x1b[<35;5;8M");
    // The driver's motion read takes in the pending input itself.
    for (int tries = 0; tries < 50 && mouse->state().motion_y == 0; ++tries) {
        struct pollfd none = {-1, 0, 0};
        poll(&none, 0, 2);
        mouse->call(3, 0, 0, 0);
    }
    mouse::MouseRegisters counts = mouse->call(11, 0, 0, 0);
    EXPECT_EQ(static_cast<int16_t>(counts.dx), 48);
    EXPECT_EQ(console->read_key(), 'x');
    EXPECT_EQ(console->read_key(), 'y');
    EXPECT_FALSE(console->key_waiting());
    mouse.reset();  // the driver's end turns reporting off
    sent();
    EXPECT_FALSE(screen.mouse_reporting());
}

TEST_F(TerminalOnPty, HeldButtonIsReleasedWhenTheTerminalHangsUp) {
    mouse->call(0, 0, 0, 0);
    type("\x1b[<0;5;5M");
    for (int tries = 0; tries < 100 && mouse->call(3, 0, 0, 0).bx == 0; ++tries) usleep(2000);
    ASSERT_EQ(mouse->call(3, 0, 0, 0).bx, 1);
    close(master_);  // the terminal goes away: no release report will come
    master_ = -1;
    int buttons = 1;
    for (int tries = 0; tries < 50 && buttons != 0; ++tries) buttons = mouse->call(3, 0, 0, 0).bx;
    EXPECT_EQ(buttons, 0);
    EXPECT_TRUE(console->key_waiting());
    EXPECT_EQ(console->read_key(), con::KEY_INPUT_ENDED);
}

TEST_F(TerminalOnPty, SuspendGivesTheTerminalBackForAChild) {
    mouse->call(0, 0, 0, 0);
    console->suspend();
    struct termios now;
    ASSERT_EQ(tcgetattr(slave_, &now), 0);
    EXPECT_EQ(now.c_lflag, initial_.c_lflag);
    sent();
    EXPECT_FALSE(screen.mouse_reporting());
    console->resume();
    ASSERT_EQ(tcgetattr(slave_, &now), 0);
    EXPECT_EQ(now.c_lflag & ECHO, 0u);
    sent();
    EXPECT_TRUE(screen.mouse_reporting());
}

// On a window taller and wider than the DOS screen the rows below 25 are
// never touched: clears, scrolls, teletype output past row 25, repaints.
TEST_F(TerminalOnPty, RowsBelowTheScreenOfATallerWindowStayAsTheyWere) {
    TearDown();
    open_console(1, nullptr, 30, 100);
    for (int row = 26; row <= 30; ++row)
        screen.feed("\x1b[" + std::to_string(row) + ";1Hshell row " + std::to_string(row));
    console->goto_row_col(1, 1);
    console->set_attribute(0x1F);
    console->clear_screen();
    put("blue screen");
    console->goto_row_col(25, 1);
    put("last\nnext");
    console->bios_scroll(6, 3, 0x4E, 1, 1, 25, 80);
    console->redraw();
    std::string bytes = sent();
    for (int row = 26; row <= 30; ++row)
        EXPECT_EQ(screen.row_trimmed(row), "shell row " + std::to_string(row)) << bytes;
    EXPECT_EQ(screen.background_at(26, 1), -1);
    EXPECT_EQ(screen.row_trimmed(21), "last");
    EXPECT_EQ(screen.row_trimmed(22), "next");
    EXPECT_EQ(screen.background_at(25, 80), 41);          // the scroll's fill
    EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);  // never the whole window
    EXPECT_FALSE(screen.scroll_region_set());
}

// On the normal screen a clear moves the rows in use up into the
// terminal's history: the plain lines written before the first screen, and
// each screen after it.
TEST_F(TerminalOnPty, ClearOnTheNormalScreenKeepsTheRowsInTheHistory) {
    TearDown();
    open_console(1, nullptr, 25, 80);
    screen = ptytest::VtScreen(25, 80);
    put("banner one\nbanner two\n");
    console->clear_screen();
    put("first screen");
    console->goto_row_col(3, 1);
    put("its third row");
    console->flush();
    console->clear_screen();
    put("second screen");
    sent();
    const std::vector<std::string> expected = {"banner one", "banner two", "first screen", "",
                                               "its third row"};
    EXPECT_EQ(screen.scrollback(), expected);
    EXPECT_EQ(screen.row_trimmed(1), "second screen");
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(screen.row_trimmed(row), "") << row;
}

// The full screen is the terminal's alternate screen: leaving it shows the
// normal screen as it was, and the full screen's rows never reach the
// history.
TEST_F(TerminalOnPty, FullScreenIsTheAlternateScreenAndLeavingShowsTheNormalOne) {
    TearDown();
    open_console(1, nullptr, 25, 80);
    screen = ptytest::VtScreen(25, 80);
    put("banner\n");
    console->enter_full_screen();
    console->clear_screen();
    console->set_attribute(0x70);
    put("viewer");
    console->goto_row_col(25, 1);
    put("bottom\nscrolled");
    std::string inside = sent();
    EXPECT_TRUE(screen.alternate_screen());
    EXPECT_EQ(screen.row_trimmed(24), "bottom");
    EXPECT_EQ(screen.row_trimmed(25), "scrolled");
    console->leave_full_screen();
    console->set_attribute(0x07);
    put("after");
    sent();
    EXPECT_FALSE(screen.alternate_screen());
    EXPECT_EQ(screen.row_trimmed(1), "banner");
    EXPECT_EQ(screen.row_trimmed(2), "after");
    EXPECT_FALSE(screen.shows("viewer"));
    EXPECT_TRUE(screen.scrollback().empty());
    EXPECT_EQ(screen.current_background(), -1);
    EXPECT_FALSE(screen.current_reverse());
    console->enter_full_screen();  // given back inside: the normal screen comes back
    console->restore_terminal();
    sent();
    EXPECT_FALSE(screen.alternate_screen());
    EXPECT_EQ(screen.row_trimmed(1), "banner");
}

// A burst of one-row steps (the viewer's PgDn) goes out at the key wait
// as one scroll and the new rows: no more than drawing the text rows anew.
TEST_F(TerminalOnPty, StepsBeforeAKeyWaitGoOutAsTheirNetEffect) {
    fill_text_rows();
    // Drawing every text row anew, as a sideways step does.
    for (int k = 0; k < 20; ++k) {
        console->goto_row_col(k + 3, 1);
        console->clear_to_end_of_row();
        put("row drawn anew " + std::to_string(k));
    }
    size_t full = sent().size();
    for (int k = 0; k < 20; ++k) {
        console->goto_row_col(k + 3, 1);
        console->clear_to_end_of_row();
        put("line " + std::to_string(k));
    }
    sent();
    for (int step = 1; step <= 19; ++step) {
        console->bios_scroll(6, 1, 0x07, 3, 1, 22, 80);
        console->goto_row_col(22, 1);
        console->clear_to_end_of_row();
        put("line " + std::to_string(19 + step));
    }
    console->goto_row_col(24, 1);
    std::string bytes = sent();
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(screen.row_trimmed(k + 3), "line " + std::to_string(k + 19)) << k;
    EXPECT_TRUE(screen.reverse_at(2, 1));
    EXPECT_TRUE(screen.reverse_at(23, 1));
    size_t regions = 0;
    for (size_t at = bytes.find("\x1b[3;22r"); at != std::string::npos;
         at = bytes.find("\x1b[3;22r", at + 1))
        ++regions;
    EXPECT_EQ(regions, 1u) << bytes;
    EXPECT_LE(bytes.size(), full);
    EXPECT_EQ(screen.cursor_row(), 24);
}

}  // namespace
