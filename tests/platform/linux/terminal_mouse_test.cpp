// The terminal mouse driver's arithmetic: virtual pixels, mickeys, the
// reset, buttons and the wheel, fed with the terminal's reports by hand.
#include "platform/linux/terminal_mouse.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using mouse::MouseRegisters;
using mouse::TerminalMouse;

// Code 35 is 32 for motion plus 3 for no button held. Columns and rows count from 1, as the
// terminal sends them.
term::MouseReport motion(int column, int row) { return term::MouseReport{35, column, row, false}; }
// The buttons have the terminal's numbers: 0 left, 1 middle, 2 right.
term::MouseReport press(int button, int column, int row) {
    return term::MouseReport{button, column, row, false};
}
term::MouseReport release(int button, int column, int row) {
    return term::MouseReport{button, column, row, true};
}

// The registers are unsigned 16-bit words, so a count of -88 arrives as 0xFFA8 and has to be
// turned back before it is compared.
int16_t signed_word(uint16_t value) { return static_cast<int16_t>(value); }

class TerminalMouseTest : public ::testing::Test {
  protected:
    // There is no console behind this driver: reports come in only through mouse_report(). The
    // fixture is built anew for each test, so no queue, cell or button carries over.
    TerminalMouse driver{nullptr, true};
    // Reading the counts also clears them, so a test that needs both words must keep the returned
    // registers and not call this twice.
    MouseRegisters motion_counts() { return driver.call(11, 0, 0, 0); }
    MouseRegisters position() { return driver.call(3, 0, 0, 0); }
};

TEST_F(TerminalMouseTest, ResetAnswersAsAnInstalledDriver) {
    MouseRegisters reset = driver.call(0, 0, 0, 0);
    EXPECT_EQ(reset.ax, 0xFFFF);
    EXPECT_EQ(reset.bx, 3);
    EXPECT_NE(driver.vector(), 0u);
    // An absent driver answers with a zero vector and 0xCF, the x86 IRET opcode, so an installed
    // one must differ in both.
    EXPECT_NE(driver.byte_at_vector(), 0xCF);
}

// Motion is the difference between two cells. After a reset there is no earlier cell, so the first
// report gives a position but no counts.
TEST_F(TerminalMouseTest, FirstReportAfterResetOnlySetsThePosition) {
    driver.call(0, 0, 0, 0);
    driver.mouse_report(motion(10, 5));
    MouseRegisters counts = motion_counts();
    EXPECT_EQ(counts.cx, 0);
    EXPECT_EQ(counts.dx, 0);
    MouseRegisters where = position();
    EXPECT_EQ(where.cx, 72);  // (10 - 1) * 8
    EXPECT_EQ(where.dx, 32);  // (5 - 1) * 8
}

TEST_F(TerminalMouseTest, MotionInMickeysAndZeroedWhenRead) {
    struct Step {
        int column, row;
        int dx, dy;  // counts read after the step
    };
    const Step steps[] = {
        {13, 7, 24, 32},    // 3 columns right, 2 rows down
        {12, 6, -8, -16},   // one up and left
        {12, 6, 0, 0},      // no move
        {1, 25, -88, 304},  // to the bottom-left corner
    };
    driver.call(0, 0, 0, 0);
    driver.mouse_report(motion(10, 5));
    motion_counts();  // the program's first query: it polls from here on
    for (const Step& step : steps) {
        driver.mouse_report(motion(step.column, step.row));
        MouseRegisters counts = motion_counts();
        EXPECT_EQ(signed_word(counts.cx), step.dx) << step.column << "," << step.row;
        EXPECT_EQ(signed_word(counts.dx), step.dy) << step.column << "," << step.row;
        MouseRegisters again = motion_counts();
        EXPECT_EQ(again.cx, 0);
        EXPECT_EQ(again.dx, 0);
    }
}

TEST_F(TerminalMouseTest, MotionAddsUpBetweenReads) {
    motion_counts();  // the program polls
    driver.mouse_report(motion(40, 10));
    driver.mouse_report(motion(41, 11));
    driver.mouse_report(motion(42, 13));
    MouseRegisters counts = motion_counts();
    EXPECT_EQ(signed_word(counts.cx), 16);
    EXPECT_EQ(signed_word(counts.dx), 48);
}

TEST_F(TerminalMouseTest, ResetZeroesTheCountsAndForgetsTheCell) {
    driver.mouse_report(motion(40, 10));
    driver.mouse_report(motion(45, 15));
    driver.call(0, 0, 0, 0);
    EXPECT_EQ(motion_counts().dx, 0);
    // Had the cell at row 15 been kept, this move would count 14 rows up, -224.
    driver.mouse_report(motion(1, 1));  // first report after the reset
    EXPECT_EQ(motion_counts().dx, 0);
}

// A notch reaches the program as an Up or Down key (the console's decoder
// makes it one) or not at all: for the driver it is no motion, only a
// position.
TEST_F(TerminalMouseTest, WheelNotchIsNoMotion) {
    driver.mouse_report(motion(5, 5));
    driver.mouse_report(term::MouseReport{65, 5, 5, false});  // wheel down
    EXPECT_EQ(signed_word(motion_counts().dx), 0);
    driver.mouse_report(term::MouseReport{64, 5, 5, false});       // wheel up
    // The modifier bit 16 must not hide the wheel bit 64. The two rows from 5 to 7 still count, 2
    // * 16 = 32, because a wheel report carries a position like any other.
    driver.mouse_report(term::MouseReport{64 + 16, 5, 7, false});  // with Ctrl, two rows lower
    EXPECT_EQ(signed_word(motion_counts().dx), 32);                // the pointer's move only
    EXPECT_EQ(position().bx, 0);                                   // a wheel is no button
}

TEST(TerminalMouseWheel, NotchesAreKeysWhileTheProgramSumsVerticalMotion) {
    uint16_t axes = 0;
    // The driver gets the address of axes, so each later change to the variable shows in the next
    // answer. Bit 0 stands for vertical motion; without the pointer, or with the driver absent,
    // the answer is no.
    TerminalMouse driver{nullptr, true, &axes};
    EXPECT_FALSE(driver.wheel_notches_are_keys());
    axes = 2;  // sideways only
    EXPECT_FALSE(driver.wheel_notches_are_keys());
    axes = 1;
    EXPECT_TRUE(driver.wheel_notches_are_keys());
    axes = 3;
    EXPECT_TRUE(driver.wheel_notches_are_keys());
    TerminalMouse without_axes{nullptr, true};
    EXPECT_FALSE(without_axes.wheel_notches_are_keys());
    TerminalMouse absent{nullptr, false, &axes};
    EXPECT_FALSE(absent.wheel_notches_are_keys());
}

// Reports that arrive together are replayed in order: each state query
// takes in one button change (and the motion before it), each motion read
// the motion before the next change.
TEST_F(TerminalMouseTest, ReportsAreReplayedOneButtonChangeAQuery) {
    struct Query {
        int function;    // 3 or 11
        uint16_t value;  // buttons (3) or vertical count (11)
    };
    struct Case {
        const char* name;
        std::vector<term::MouseReport> reports;
        std::vector<Query> queries;
    };
    const Case cases[] = {
        {"a 0 ms right click", {press(2, 5, 5), release(2, 5, 5)}, {{3, 2}, {3, 0}, {3, 0}}},
        {"motion read leaves the click waiting",
         {press(2, 5, 5), release(2, 5, 5)},
         {{11, 0}, {11, 0}, {3, 2}, {11, 0}, {3, 0}}},
        {"two clicks, two presses",
         {press(0, 5, 5), release(0, 5, 5), press(0, 5, 5), release(0, 5, 5)},
         {{3, 1}, {3, 0}, {3, 1}, {3, 0}}},
        {"motion before a click is read first",
         {motion(5, 5), motion(5, 6), motion(5, 8), press(2, 5, 8), release(2, 5, 8)},
         {{11, 48}, {3, 2}, {3, 0}}},
        {"motion after a click waits for it",
         {motion(5, 5), press(0, 5, 5), release(0, 5, 5), motion(5, 6)},
         {{11, 0}, {3, 1}, {11, 0}, {3, 0}, {11, 16}}},
        {"a query with no change takes in all the motion",
         {motion(5, 5), motion(5, 7)},
         {{3, 0}, {11, 32}}},
        {"a drag keeps the button through the motion",
         {press(0, 5, 5), term::MouseReport{32, 5, 6, false}, release(0, 5, 6)},
         {{3, 1}, {11, 16}, {3, 0}}},
        {"a press of a held button is no change",
         {press(0, 5, 5), press(0, 5, 6), release(0, 5, 6)},
         {{3, 1}, {3, 0}}},
    };
    for (const Case& c : cases) {
        driver.call(0, 0, 0, 0);
        driver.call(11, 0, 0, 0);  // the program's first query: it polls from here on
        for (const term::MouseReport& report : c.reports) driver.mouse_report(report);
        for (size_t i = 0; i < c.queries.size(); ++i) {
            MouseRegisters answer =
                driver.call(static_cast<uint16_t>(c.queries[i].function), 0, 0, 0);
            uint16_t value = c.queries[i].function == 3 ? answer.bx : answer.dx;
            EXPECT_EQ(value, c.queries[i].value) << c.name << ", query " << i;
        }
        EXPECT_FALSE(driver.reports_pending()) << c.name;
    }
}

// Reports that came before the program's first query since the reset (the
// lister waiting at "Press any key...", where the mouse does not count) are
// taken in without a replay: clicks made there are no clicks for the
// viewer, which starts from the buttons and the place as they are.
TEST_F(TerminalMouseTest, ReportsBeforeTheFirstQueryAreNotReplayed) {
    struct Case {
        const char* name;
        int first_function;  // the program's first query
        std::vector<term::MouseReport> before;
        uint16_t buttons;  // as the first query finds them
    };
    const Case cases[] = {
        {"two right clicks",
         3,
         {press(2, 5, 5), release(2, 5, 5), press(2, 6, 5), release(2, 6, 5)},
         0},
        {"two right clicks, motion read first",
         11,
         {press(2, 5, 5), release(2, 5, 5), press(2, 6, 5), release(2, 6, 5)},
         0},
        {"a button still held", 3, {press(0, 5, 5), release(0, 5, 5), press(2, 7, 9)}, 2},
        {"motion", 11, {motion(5, 5), motion(5, 20), motion(30, 20)}, 0},
    };
    for (const Case& c : cases) {
        driver.call(0, 0, 0, 0);
        for (const term::MouseReport& report : c.before) driver.mouse_report(report);
        MouseRegisters first = driver.call(static_cast<uint16_t>(c.first_function), 0, 0, 0);
        if (c.first_function == 11) {
            EXPECT_EQ(first.cx, 0) << c.name;
            EXPECT_EQ(first.dx, 0) << c.name;
        }
        EXPECT_FALSE(driver.reports_pending()) << c.name;
        MouseRegisters now = position();
        EXPECT_EQ(now.bx, c.buttons) << c.name;
        const term::MouseReport& last = c.before.back();
        EXPECT_EQ(now.cx, (last.column - 1) * 8) << c.name;
        EXPECT_EQ(now.dx, (last.row - 1) * 8) << c.name;
        MouseRegisters counts = motion_counts();
        EXPECT_EQ(counts.cx, 0) << c.name;
        EXPECT_EQ(counts.dx, 0) << c.name;
    }
    // After the first query a click is a click again.
    driver.call(0, 0, 0, 0);
    position();
    driver.mouse_report(press(2, 5, 5));
    driver.mouse_report(release(2, 5, 5));
    EXPECT_EQ(position().bx, 2);
    EXPECT_EQ(position().bx, 0);
}

TEST_F(TerminalMouseTest, AFullQueueTakesInItsOldestReport) {
    driver.call(0, 0, 0, 0);
    driver.mouse_report(press(2, 5, 5));
    driver.mouse_report(release(2, 5, 5));
    // With the click's two reports this is two more than the queue holds, so exactly the press and
    // the release are pushed out. They are applied in order, which leaves no button down.
    for (int i = 0; i < mouse::MOUSE_REPORT_QUEUE; ++i) driver.mouse_report(motion(5, 5 + i % 2));
    // The click was taken in to make room; the motion is all still there.
    EXPECT_EQ(driver.state().buttons, 0);
    EXPECT_EQ(position().bx, 0);
    // With no button change left in the queue, the one state query above took in all the remaining
    // motion.
    EXPECT_FALSE(driver.reports_pending());
}

TEST_F(TerminalMouseTest, ResetForgetsQueuedReports) {
    // The press is still queued when the reset comes. If it survived, the state query below would
    // answer 1.
    driver.mouse_report(press(0, 5, 5));
    driver.call(0, 0, 0, 0);
    EXPECT_FALSE(driver.reports_pending());
    EXPECT_EQ(position().bx, 0);
}

TEST_F(TerminalMouseTest, ButtonsFromPressesAndReleases) {
    struct Step {
        term::MouseReport report;
        uint16_t buttons;
    };
    // The answer's bits are 1 left, 2 right and 4 middle, while the terminal numbers middle 1 and
    // right 2. So a middle press with the right button held gives 2 + 4 = 6.
    const Step steps[] = {
        {press(0, 3, 3), 1},                          // left down
        {press(2, 3, 3), 3},                          // right down too
        {term::MouseReport{32 + 0, 4, 3, false}, 3},  // dragging keeps them
        {release(0, 4, 3), 2},                        // left up
        {press(1, 4, 3), 6},                          // middle down
        {release(1, 4, 3), 2},
        {release(2, 4, 3), 0},
        {press(0 + 4, 4, 3), 1},  // Shift held: still the left button
        {release(3, 4, 3), 0},    // a release that names no button ends all
    };
    for (const Step& step : steps) {
        // A query follows each report, so there is never more than one button change waiting and
        // each answer belongs to its own step.
        driver.mouse_report(step.report);
        EXPECT_EQ(position().bx, step.buttons) << step.report.code << step.report.release;
    }
}

TEST_F(TerminalMouseTest, PositionStaysOnTheVirtualScreen) {
    // Column 200 and row 90 lie beyond the 80 by 25 cells and are held to the last one: (80 - 1) *
    // 8 = 632 and (25 - 1) * 8 = 192.
    driver.mouse_report(motion(200, 90));
    MouseRegisters where = position();
    EXPECT_EQ(where.cx, 632);
    EXPECT_EQ(where.dx, 192);
    // Function 4 sets the position in pixels, and it is not rounded to a cell: 100 and 50 come
    // back as they were given.
    driver.call(4, 0, 100, 50);
    where = position();
    EXPECT_EQ(where.cx, 100);
    EXPECT_EQ(where.dx, 50);
    // Here the limit is the last pixel, 639, and not the last cell's start at 632. The -5 travels
    // as 65531 and must be read as signed, or it would end at the bottom instead of 0.
    driver.call(4, 0, 9999, static_cast<uint16_t>(-5));
    where = position();
    EXPECT_EQ(where.cx, 639);
    EXPECT_EQ(where.dx, 0);
}

TEST(TerminalMouseAbsent, VectorIsZeroAndCallsDoNothing) {
    TerminalMouse driver{nullptr, false};
    EXPECT_EQ(driver.vector(), 0u);
    EXPECT_EQ(driver.byte_at_vector(), 0xCF);
    // A left press, which an installed driver would report as button 1; the absent one answers 0
    // to the state query below.
    driver.mouse_report(term::MouseReport{0, 5, 5, false});
    MouseRegisters reset = driver.call(0, 0, 0, 0);
    EXPECT_EQ(reset.ax, 0);
    EXPECT_EQ(driver.call(3, 0, 0, 0).bx, 0);
}

TEST(TerminalMouseWanted, OnlyOnTerminalsWithATermAndNotTurnedOff) {
    struct Case {
        bool in, out;
        const char* term;
        const char* dos_mouse;
        bool wanted;
    };
    // Both ends must be terminals, and the terminal's name must be set, not empty and not "dumb".
    // The last setting turns the mouse off only as a whole word, in upper or lower case: "offline"
    // and an empty value leave it on.
    const Case cases[] = {
        {true, true, "xterm-256color", nullptr, true},
        {true, true, "screen", "on", true},
        {true, true, "xterm", "off", false},
        {true, true, "xterm", "OFF", false},
        {true, true, "xterm", "0", false},
        {true, true, "xterm", "no", false},
        {true, true, "xterm", "No", false},
        {true, true, "xterm", "false", false},
        {true, true, "xterm", "FALSE", false},
        {true, true, "xterm", "1", true},
        {true, true, "xterm", "yes", true},
        {true, true, "xterm", "offline", true},
        {true, true, "xterm", "", true},
        {true, true, "dumb", nullptr, false},
        {true, true, nullptr, nullptr, false},
        {true, true, "", nullptr, false},
        {false, true, "xterm", nullptr, false},
        {true, false, "xterm", nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mouse::terminal_mouse_wanted(c.in, c.out, c.term, c.dos_mouse), c.wanted)
            << c.in << c.out << (c.term ? c.term : "(unset)") << (c.dos_mouse ? c.dos_mouse : "");
    }
}

}  // namespace
