#include "console/mouse.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/console/console_fixture.h"

namespace {

class MouseCalls : public ConsoleFixture {
  protected:
    void SetUp() override {
        ConsoleFixture::SetUp();
        platform_.mouse = &mouse_;
    }
};

TEST_F(MouseCalls, NoDriverBehindAZeroVector) {
    for (uint32_t vector : {0x0000'0000u, 0x0000'0002u}) {
        mouse_.set_vector(vector, 0x55);
        EXPECT_EQ(mouse_detect(), 0) << vector;
    }
    EXPECT_TRUE(mouse_.calls().empty());
}

TEST_F(MouseCalls, VectorInTheFirstSegmentElsewhereIsTried) {
    mouse_.set_vector(0x0000'0004u, 0x55);
    EXPECT_EQ(mouse_detect(), 1);
    EXPECT_EQ(mouse_.calls_of(0), 1);
}

TEST_F(MouseCalls, NoDriverBehindAnInterruptReturn) {
    mouse_.set_vector(0xF000'FF53u, 0xCF);
    EXPECT_EQ(mouse_detect(), 0);
    EXPECT_TRUE(mouse_.calls().empty());
}

TEST_F(MouseCalls, DriverAnsweringTheResetIsPresent) {
    EXPECT_EQ(mouse_detect(), 1);
    EXPECT_EQ(mouse_.calls_of(0), 1);
    EXPECT_EQ(mouse_result.status, 0xFFFF);
}

TEST_F(MouseCalls, ResetIsTriedUntilItAnswers) {
    mouse_.set_reset_answers({0, 0, 0, 0xFFFF});
    EXPECT_EQ(mouse_detect(), 1);
    EXPECT_EQ(mouse_.calls_of(0), 4);
}

TEST_F(MouseCalls, ResetThatKeepsAnsweringZeroIsTried64TimesAndTakenAsPresent) {
    mouse_.set_reset_answers({0});
    EXPECT_EQ(mouse_detect(), 1);
    EXPECT_EQ(mouse_.calls_of(0), RESET_TRIES);
    EXPECT_EQ(static_cast<int>(mouse_.calls().size()), RESET_TRIES);
}

TEST_F(MouseCalls, OtherResetStatusMeansAbsent) {
    mouse_.set_reset_answers({0, 0x1234});
    EXPECT_EQ(mouse_detect(), 0);
    EXPECT_EQ(mouse_.calls_of(0), 2);
}

TEST_F(MouseCalls, NothingReachesTheDriverWhileNoMouseIsPresent) {
    mouse_reset();
    mouse_show();
    mouse_hide();
    mouse_set_ratio(8, 16);
    mouse_set_position(10, 20);
    mouse_read_state();
    mouse_wait_release();
    EXPECT_TRUE(mouse_.calls().empty());
}

TEST_F(MouseCalls, CallKeepsTheFourResultWords) {
    mouse_.push_motion(-3, 7);
    mouse_call(11, 0, 0, 0);
    EXPECT_EQ(mouse_result.horizontal, static_cast<uint16_t>(-3));
    EXPECT_EQ(mouse_result.vertical, 7);
    ASSERT_EQ(mouse_.calls().size(), 1u);
    EXPECT_EQ(mouse_.calls()[0].function, 11);
}

TEST_F(MouseCalls, ReadStateGivesLibraryCoordinates) {
    mouse_present = 1;
    mouse_.push_state(BUTTON_LEFT, 100, 50);
    mouse_.push_state(0, 0xFFFE, 199);  // left of the screen: the shift keeps the sign
    mouse_read_state();
    EXPECT_EQ(mouse_result.buttons, BUTTON_LEFT);
    EXPECT_EQ(mouse_result.horizontal, 50);
    EXPECT_EQ(mouse_result.vertical, 149);
    mouse_read_state();
    EXPECT_EQ(static_cast<int16_t>(mouse_result.horizontal), -1);
    EXPECT_EQ(mouse_result.vertical, 0);
}

TEST_F(MouseCalls, SetPositionConvertsAndRedrawsTheCursor) {
    mouse_present = 1;
    mouse_set_position(10, 20);
    ASSERT_EQ(mouse_.calls().size(), 3u);
    EXPECT_EQ(mouse_.calls()[0].function, 4);
    EXPECT_EQ(mouse_.calls()[0].c, 20);
    EXPECT_EQ(mouse_.calls()[0].d, 179);
    EXPECT_EQ(mouse_.calls()[1].function, 2);
    EXPECT_EQ(mouse_.calls()[2].function, 1);
    EXPECT_EQ(mouse_result.horizontal, 10);
    EXPECT_EQ(mouse_result.vertical, 20);
}

TEST_F(MouseCalls, ShowHideAndRatioWhenPresent) {
    mouse_present = 1;
    mouse_result = MouseResult{7, 7, 7, 7};
    mouse_show();
    mouse_hide();
    EXPECT_EQ(mouse_result.status, 7);  // show and hide keep the last results
    mouse_set_ratio(8, 16);
    ASSERT_EQ(mouse_.calls().size(), 3u);
    EXPECT_EQ(mouse_.calls()[0].function, 1);
    EXPECT_EQ(mouse_.calls()[1].function, 2);
    EXPECT_EQ(mouse_.calls()[2].function, 15);
    EXPECT_EQ(mouse_.calls()[2].b, 0);
    EXPECT_EQ(mouse_.calls()[2].c, 8);
    EXPECT_EQ(mouse_.calls()[2].d, 16);
}

TEST_F(MouseCalls, ResetWhenPresent) {
    mouse_present = 1;
    mouse_reset();
    ASSERT_EQ(mouse_.calls().size(), 1u);
    EXPECT_EQ(mouse_.calls()[0].function, 0);
    EXPECT_EQ(mouse_result.status, 0xFFFF);
}

TEST_F(MouseCalls, WaitReleaseReadsUntilNoButtonIsDown) {
    mouse_present = 1;
    mouse_.push_buttons(BUTTON_LEFT);
    mouse_.push_buttons(BUTTON_LEFT | BUTTON_RIGHT);
    mouse_.push_buttons(0);
    mouse_.push_buttons(BUTTON_LEFT);  // a later press, not waited for
    mouse_wait_release();
    EXPECT_EQ(mouse_.calls_of(3), 3);
    EXPECT_EQ(mouse_.states_left(), 1u);
}

}  // namespace
