#include "console/input.h"

#include <string>
#include <utility>
#include <vector>

#include "tests/console/console_fixture.h"

namespace {

// A console whose keys arrive only after the keyboard has been tested a
// number of times (a key typed while the mouse is being handled).
class LateKeyConsole : public con::MemoryConsole {
  public:
    void arrive_after(int tests, int key) {
        tests_left_ = tests;
        late_key_ = key;
    }
    bool key_waiting() override {
        if (late_key_ >= 0 && --tests_left_ < 0) {
            push_key(late_key_);
            late_key_ = -1;
        }
        return late_key_ >= 0 ? false : MemoryConsole::key_waiting();
    }

  private:
    int tests_left_ = 0;
    int late_key_ = -1;
};

class GetKey : public ConsoleFixture {
  protected:
    void SetUp() override {
        ConsoleFixture::SetUp();
        platform_.console = &late_console_;
        late_console_.set_idle_polls(50);
    }
    // A mouse whose first motion read (the discard at the start of get_key)
    // finds nothing.
    void attach_idle_mouse(uint16_t axes) {
        attach_mouse();
        motion_axes = axes;
        mouse_.push_motion(0, 0);
    }
    LateKeyConsole late_console_;
};

TEST_F(GetKey, OrdinaryAndExtendedKeys) {
    late_console_.push_keys("a\x02\x1b");
    late_console_.push_extended(59);  // F1
    late_console_.push_extended(72);
    late_console_.push_extended(81);
    late_console_.push_keys(std::string(1, '\xE1'));
    EXPECT_EQ(get_key(), 'a');
    EXPECT_EQ(get_key(), 2);  // Ctrl+B, the same code as the right button
    EXPECT_EQ(get_key(), KEY_ESC);
    EXPECT_EQ(get_key(), -187);
    EXPECT_EQ(get_key(), KEY_UP);
    EXPECT_EQ(get_key(), KEY_PGDN);
    EXPECT_EQ(get_key(), 0xE1);
}

TEST_F(GetKey, WithoutAMouseOnlyTheKeyboardIsRead) {
    platform_.mouse = &mouse_;  // a driver is there, but not detected
    mouse_.push_motion(0, 50);
    late_console_.arrive_after(5, 'k');
    EXPECT_EQ(get_key(), 'k');
    EXPECT_TRUE(mouse_.calls().empty());
}

struct MotionCase {
    const char* what;
    uint16_t axes;
    std::vector<std::pair<int16_t, int16_t>> motions;  // (horizontal, vertical) per poll
    int16_t expected;                                  // 'z': no event from the mouse
};

class MotionToArrows : public GetKey, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(MotionToArrows, GiveTheStatedKey) {
    const MotionCase& c = GetParam();
    attach_idle_mouse(c.axes);
    for (auto [h, v] : c.motions) mouse_.push_motion(h, v);
    // The key arrives once the scripted motion has been read, and wins only
    // when the motion gave nothing.
    late_console_.arrive_after(static_cast<int>(c.motions.size()) + 2, 'z');
    EXPECT_EQ(get_key(), c.expected) << c.what;
}

const uint16_t BOTH = AXIS_VERTICAL | AXIS_HORIZONTAL;

INSTANTIATE_TEST_SUITE_P(
    All, MotionToArrows,
    ::testing::Values(MotionCase{"8 down is nothing", BOTH, {{0, 8}}, 'z'},
                      MotionCase{"9 down", BOTH, {{0, 9}}, KEY_DOWN},
                      MotionCase{"9 up", BOTH, {{0, -9}}, KEY_UP},
                      MotionCase{"8 up is nothing", BOTH, {{0, -8}}, 'z'},
                      MotionCase{"sums over polls", BOTH, {{0, 5}, {0, 4}}, KEY_DOWN},
                      MotionCase{"back and forth cancels", BOTH, {{0, 8}, {0, -8}, {0, 8}}, 'z'},
                      MotionCase{"20 right is nothing", BOTH, {{20, 0}}, 'z'},
                      MotionCase{"21 right", BOTH, {{21, 0}}, KEY_RIGHT},
                      MotionCase{"21 left", BOTH, {{-21, 0}}, KEY_LEFT},
                      MotionCase{"20 left is nothing", BOTH, {{-20, 0}}, 'z'},
                      MotionCase{"diagonal, horizontal larger", BOTH, {{25, 10}}, KEY_RIGHT},
                      MotionCase{"diagonal, vertical larger", BOTH, {{-21, -30}}, KEY_UP},
                      MotionCase{"diagonal tie goes horizontal", BOTH, {{-30, 30}}, KEY_LEFT},
                      MotionCase{"one axis over its threshold", BOTH, {{20, 0}, {0, 9}}, KEY_DOWN},
                      MotionCase{"axes off", 0, {{100, 100}}, 'z'},
                      MotionCase{"vertical only", AXIS_VERTICAL, {{100, 0}, {0, 9}}, KEY_DOWN},
                      MotionCase{
                          "horizontal only", AXIS_HORIZONTAL, {{0, 100}, {-21, 0}}, KEY_LEFT}));

TEST_F(GetKey, MotionBeforeTheCallIsDiscarded) {
    attach_mouse();
    motion_axes = BOTH;
    mouse_.push_motion(0, 30);
    mouse_.push_motion(0, -12);
    mouse_.push_motion(50, 0);  // the vertical count is 0: the discard stops here
    mouse_.push_motion(0, 9);
    EXPECT_EQ(get_key(), KEY_DOWN);
    EXPECT_EQ(mouse_.calls_of(11), 4);
}

TEST_F(GetKey, ButtonPressGivesItsStateOnceReleased) {
    attach_idle_mouse(BOTH);
    mouse_.push_buttons(0);  // the release wait at the start
    mouse_.push_buttons(0);  // first poll: nothing
    mouse_.push_buttons(BUTTON_RIGHT);
    mouse_.push_buttons(BUTTON_RIGHT);  // still held
    mouse_.push_buttons(0);
    EXPECT_EQ(get_key(), BUTTON_RIGHT);
    EXPECT_EQ(mouse_.states_left(), 0u);
}

TEST_F(GetKey, ButtonHeldAtTheCallCountsOnlyWhenPressedAgain) {
    attach_idle_mouse(BOTH);
    mouse_.push_buttons(BUTTON_LEFT);  // held when get_key starts
    mouse_.push_buttons(BUTTON_LEFT);
    mouse_.push_buttons(0);  // released: the wait ends
    mouse_.push_buttons(0);  // a poll with nothing
    mouse_.push_buttons(BUTTON_MIDDLE | BUTTON_LEFT);
    mouse_.push_buttons(0);
    EXPECT_EQ(get_key(), BUTTON_MIDDLE | BUTTON_LEFT);
}

TEST_F(GetKey, ButtonsCountWithTheAxesOff) {
    attach_idle_mouse(0);
    mouse_.push_motion(0, 100);
    mouse_.push_buttons(0);
    mouse_.push_buttons(BUTTON_LEFT);
    mouse_.push_buttons(0);
    EXPECT_EQ(get_key(), BUTTON_LEFT);
}

TEST_F(GetKey, KeyTypedDuringAPressWins) {
    attach_idle_mouse(BOTH);
    mouse_.push_buttons(0);
    mouse_.push_buttons(BUTTON_RIGHT);
    mouse_.push_buttons(0);
    // The keyboard is tested before the poll that sees the press and once
    // more before the loop ends; the key is there at the test after the
    // release.
    late_console_.arrive_after(2, 'w');
    EXPECT_EQ(get_key(), 'w');
    // The press was dropped: nothing more is pending.
    late_console_.push_keys("e");
    EXPECT_EQ(get_key(), 'e');
}

TEST_F(GetKey, StaleButtonStateOfAnEarlierCallIsNoEvent) {
    mouse_result.buttons = BUTTON_LEFT;  // left from a driver call before
    late_console_.arrive_after(3, 'k');
    EXPECT_EQ(get_key(), 'k');
}

TEST_F(GetKey, SameArrowsFromKeyboardAndMouse) {
    attach_idle_mouse(BOTH);
    mouse_.push_motion(-21, 0);
    late_console_.arrive_after(3, 'z');
    int16_t from_mouse = get_key();
    late_console_.push_extended(75);
    EXPECT_EQ(from_mouse, get_key());
    EXPECT_EQ(from_mouse, KEY_LEFT);
}

}  // namespace
