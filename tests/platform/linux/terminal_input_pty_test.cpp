// The terminal console's input on a real pseudo-terminal, in this process:
// the key test's one wait for input, the Alt keys a terminal sends against
// the same bytes from a pipe, and wheel notches as keys once the program
// sums vertical motion.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/terminal_console.h"
#include "platform/linux/terminal_mouse.h"

namespace {

class TerminalInput : public ::testing::Test {
  protected:
    void SetUp() override {
        struct winsize size = {};
        size.ws_row = 25;
        size.ws_col = 80;
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
        fcntl(master_, F_SETFL, O_NONBLOCK);
        open_console(true);
    }
    // The console on the terminal, its mouse reset (reporting on).
    void open_console(bool esc_may_be_alt) {
        mouse.reset();
        console.reset();
        con::TerminalOptions options;
        options.input_fd = slave_;
        options.output_fd = slave_;
        options.error_fd = slave_;
        options.utf8 = 1;
        options.esc_may_be_alt = esc_may_be_alt;
        console = std::make_unique<con::TerminalConsole>(options);
        mouse = std::make_unique<mouse::TerminalMouse>(console.get(), true, &axes);
        mouse->call(0, 0, 0, 0);
    }
    void TearDown() override {
        if (typist_.joinable()) typist_.join();
        mouse.reset();
        console.reset();
        close(master_);
        close(slave_);
    }
    void type(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Types the bytes from another thread once delay_ms have passed.
    void type_later(const std::string& bytes, int delay_ms) {
        typist_ = std::thread([this, bytes, delay_ms]() {
            usleep(static_cast<useconds_t>(delay_ms) * 1000);
            ssize_t ignored = write(master_, bytes.data(), bytes.size());
            (void)ignored;
        });
    }
    // The two key tests after the mouse's reset answer at once; the next
    // one waits.
    void use_up_the_quick_answers() {
        for (int i = 0; i < 2; ++i) ASSERT_FALSE(console->key_waiting());
    }
    std::vector<int> read_keys(size_t count) {
        std::vector<int> keys;
        while (keys.size() < count) keys.push_back(console->read_key());
        return keys;
    }

    int master_ = -1;
    int slave_ = -1;
    uint16_t axes = 0;
    std::unique_ptr<con::TerminalConsole> console;
    std::unique_ptr<mouse::TerminalMouse> mouse;
    std::thread typist_;
};

// A program that asks again and again with nothing in between is waiting
// for a key: the key test sleeps until the key comes instead of answering
// no after a short poll.
TEST_F(TerminalInput, KeyTestAskedAgainWaitsForTheKey) {
    use_up_the_quick_answers();
    type_later("k", 100);
    EXPECT_TRUE(console->key_waiting());
    EXPECT_EQ(console->read_key(), 'k');
}

// The mouse shares the input: a report ends the wait with no key, and
// while the driver has reports left to replay the key test answers at
// once (a watchdog key that arrives later would make it answer yes).
TEST_F(TerminalInput, AMouseReportEndsTheWaitAndIsReplayedFirst) {
    mouse->call(11, 0, 0, 0);  // the program's first query: it polls from here on
    use_up_the_quick_answers();
    type_later("\x1b[<2;5;5M\x1b[<2;5;5m", 100);
    EXPECT_FALSE(console->key_waiting());
    typist_.join();
    EXPECT_TRUE(mouse->reports_pending());
    type_later("w", 2000);
    EXPECT_FALSE(console->key_waiting());
    EXPECT_EQ(mouse->call(3, 0, 0, 0).bx, 2);  // the click, as it came
    // A held button: the next two tests answer at once, for the caller that
    // looks for a key once more before it acts on the button.
    EXPECT_FALSE(console->key_waiting());
    EXPECT_EQ(mouse->call(3, 0, 0, 0).bx, 0);
    EXPECT_FALSE(console->key_waiting());
    EXPECT_TRUE(console->key_waiting());  // this one waited for the watchdog
    EXPECT_EQ(console->read_key(), 'w');
}

// A pending Esc bounds the wait: the lone Esc comes out by itself.
TEST_F(TerminalInput, APendingEscEndsTheWaitAsALoneEsc) {
    use_up_the_quick_answers();
    type("\x1b");
    EXPECT_FALSE(console->key_waiting());  // the Esc waits for what follows
    EXPECT_TRUE(console->key_waiting());
    EXPECT_EQ(console->read_key(), 27);
}

TEST_F(TerminalInput, EscBeforeALetterTypedOnTheTerminalIsTheAltKey) {
    type("\x1by\x1bX\x1b.a\x1b\r");
    EXPECT_EQ(read_keys(7), (std::vector<int>{0, 21, 0, 45, 'a', 27, 13}));
}

// Inside GNU screen a held-back Esc comes in one read with the key typed
// after it: Esc and then the key, never the Alt key; sequences still work.
TEST_F(TerminalInput, InsideScreenEscBeforeALetterIsEscAndTheLetter) {
    open_console(false);
    type("\x1by\x1bX\x1b.\x1b[B\x1b\x1b[<35;4;2M\x1b");
    EXPECT_EQ(read_keys(10), (std::vector<int>{27, 'y', 27, 'X', 27, '.', 0, 80, 27, 27}));
}

TEST(TerminalInsideScreen, StyNamesScreenSession) {
    EXPECT_TRUE(con::inside_gnu_screen("4242.pts-3.host"));
    EXPECT_FALSE(con::inside_gnu_screen(""));
    EXPECT_FALSE(con::inside_gnu_screen(nullptr));
}

// A letter that comes after the Esc's wait has run out is no Alt key,
// also when the mouse driver's call is the one that reads it.
TEST_F(TerminalInput, ALetterAfterTheEscWaitIsEscAndTheLetter) {
    type("\x1b");
    EXPECT_FALSE(console->key_waiting());  // the Esc is read and waits
    usleep(2 * con::LONE_ESC_WAIT_MS * 1000);
    type("y");
    mouse->call(11, 0, 0, 0);
    EXPECT_EQ(read_keys(2), (std::vector<int>{27, 'y'}));
}

TEST(TerminalInputPipe, EscBeforeALetterFromAPipeIsTwoKeys) {
    int input[2];
    int output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    const std::string bytes = "\x1by\x1b.";
    ASSERT_EQ(write(input[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(input[1]);
    {
        con::TerminalOptions options;
        options.input_fd = input[0];
        options.output_fd = output[1];
        options.error_fd = output[1];
        con::TerminalConsole console(options);
        std::vector<int> keys;
        for (int key = console.read_key(); key != con::KEY_INPUT_ENDED; key = console.read_key())
            keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<int>{27, 'y', 27, '.'}));
    }
    close(input[0]);
    close(output[0]);
    close(output[1]);
}

// Before the program sums vertical motion a notch is nothing; after, it is
// an Up or Down key in its place among the keys typed.
TEST_F(TerminalInput, WheelNotchesAreKeysOnlyWhileVerticalMotionIsSummed) {
    type("a\x1b[<65;5;5Mb");
    EXPECT_EQ(read_keys(2), (std::vector<int>{'a', 'b'}));
    EXPECT_EQ(mouse->call(11, 0, 0, 0).dx, 0);
    axes = 3;
    type("c\x1b[<65;5;5M\x1b[<64;5;5M\x1b[<65;5;5Md");
    EXPECT_EQ(read_keys(8), (std::vector<int>{'c', 0, 80, 0, 72, 0, 80, 'd'}));
    EXPECT_EQ(mouse->call(11, 0, 0, 0).dx, 0);
    axes = 2;
    type("\x1b[<65;5;5Me");
    EXPECT_EQ(console->read_key(), 'e');
}

}  // namespace
