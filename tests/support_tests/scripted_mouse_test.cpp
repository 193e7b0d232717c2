/*
 * Checks the scripted mouse driver by calling it as a program would, with a function number and
 * three register values, and reading the registers it returns. Answers are queued beforehand and
 * used up in order; what an empty queue gives depends on the function. Position and the count of
 * resets persist between calls, so most tests start from a fresh driver.
 */
#include "tests/support/scripted_mouse.h"

#include <gtest/gtest.h>

namespace {

using mouse::ScriptedMouse;

TEST(ScriptedMouse, VectorAndFirstByteAreTheGivenOnes) {
    ScriptedMouse driver;
    EXPECT_NE(driver.vector(), 0u);
    EXPECT_NE(driver.byte_at_vector(), 0xCF);
    driver.set_vector(0x1234'5678u, 0xCF);
    EXPECT_EQ(driver.vector(), 0x1234'5678u);
    EXPECT_EQ(driver.byte_at_vector(), 0xCF);
}

TEST(ScriptedMouse, ResetAnswersInTurnAndTheLastRepeats) {
    ScriptedMouse driver;
    EXPECT_EQ(driver.call(0, 0, 0, 0).ax, 0xFFFF);
    driver.set_reset_answers({0, 0x0042});
    // The answer is picked by how many resets came before: the first call used index 0, so this
    // one takes index 1.
    EXPECT_EQ(driver.call(0, 0, 0, 0).ax, 0x0042);  // one reset was already made
    ScriptedMouse fresh;
    fresh.set_reset_answers({0, 0x0042});
    EXPECT_EQ(fresh.call(0, 0, 0, 0).ax, 0);
    EXPECT_EQ(fresh.call(0, 0, 0, 0).ax, 0x0042);
    EXPECT_EQ(fresh.call(0, 0, 0, 0).ax, 0x0042);
}

TEST(ScriptedMouse, MotionCountsComeFromTheQueueThenZero) {
    ScriptedMouse driver;
    driver.push_motion(-5, 12);
    mouse::MouseRegisters first = driver.call(11, 0, 0, 0);
    // The registers are unsigned, so -5 comes back as 0xFFFB and must be cast before comparing.
    EXPECT_EQ(static_cast<int16_t>(first.cx), -5);
    EXPECT_EQ(static_cast<int16_t>(first.dx), 12);
    mouse::MouseRegisters second = driver.call(11, 0, 0, 0);
    EXPECT_EQ(second.cx, 0);
    EXPECT_EQ(second.dx, 0);
    EXPECT_EQ(driver.motions_left(), 0u);
}

TEST(ScriptedMouse, ButtonStatesKeepThePosition) {
    ScriptedMouse driver;
    driver.call(4, 0, 320, 100);
    // This entry carries buttons only, so the read reports the position set by function 4; the
    // next entry carries its own position.
    driver.push_buttons(2);
    driver.push_state(1, 16, 24);
    mouse::MouseRegisters held = driver.call(3, 0, 0, 0);
    EXPECT_EQ(held.bx, 2);
    EXPECT_EQ(held.cx, 320);
    EXPECT_EQ(held.dx, 100);
    mouse::MouseRegisters moved = driver.call(3, 0, 0, 0);
    EXPECT_EQ(moved.bx, 1);
    EXPECT_EQ(moved.cx, 16);
    EXPECT_EQ(moved.dx, 24);
    mouse::MouseRegisters idle = driver.call(3, 0, 0, 0);
    // With the queue empty the buttons read as released, but the last position stays.
    EXPECT_EQ(idle.bx, 0);
    EXPECT_EQ(idle.cx, 16);
}

TEST(ScriptedMouse, RecordsEveryCall) {
    ScriptedMouse driver;
    driver.call(15, 0, 8, 16);
    driver.call(1, 0, 0, 0);
    driver.call(15, 0, 4, 4);
    // The indexing below needs three entries, so a wrong size has to end the test here.
    ASSERT_EQ(driver.calls().size(), 3u);
    EXPECT_EQ(driver.calls()[0].function, 15);
    EXPECT_EQ(driver.calls()[0].c, 8);
    EXPECT_EQ(driver.calls()[0].d, 16);
    EXPECT_EQ(driver.calls()[2].c, 4);
    EXPECT_EQ(driver.calls_of(15), 2);
    EXPECT_EQ(driver.calls_of(1), 1);
    EXPECT_EQ(driver.calls_of(3), 0);
}

}  // namespace
