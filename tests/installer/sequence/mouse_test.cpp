// The mouse driver set-up: the choice between two drivers, the copy into the
// root, the mouse diskette, the port, the four ways out, and the mouse line.
#include <cstring>

#include "installer/sequence/mouse_setup.h"
#include "tests/installer/sequence/sequence_fixture.h"

namespace sequence_test {
namespace {

class MouseTest : public SequenceTest {
  protected:
    void SetUp() override {
        prepare_state(DIST_DESIGN, 24);
        state().missing_kinds = 24;
        disk_count = 1;
        std::snprintf(disk_list[1], sizeof disk_list[1], "DESIGN.PAR");
    }
    int set_up() {
        return run([&] { set_up_mouse(&state()); });
    }
    void found(uint16_t drivers, const char* mouse_dir, const char* msmouse_dir) {
        state().mouse_driver = drivers;
        std::snprintf(state().mouse_com_path, sizeof state().mouse_com_path, "%s", mouse_dir);
        std::snprintf(state().msmouse_com_path, sizeof state().msmouse_com_path, "%s", msmouse_dir);
    }
    std::string line() {
        char text[MOUSE_LINE_SIZE];
        build_mouse_line(&state(), text, sizeof text);
        return text;
    }
};

TEST_F(MouseTest, RunsOnlyForANewDirectoryWithNothingChosen) {
    state().update_count = 0;
    state().missing_kinds = 8;
    EXPECT_TRUE(mouse_setup_needed(&state()));
    state().update_count = 1;
    EXPECT_FALSE(mouse_setup_needed(&state()));
    state().update_count = 0;
    state().missing_kinds = 0;
    EXPECT_FALSE(mouse_setup_needed(&state()));
}

TEST_F(MouseTest, OnlyMsMouseInDosIsCopiedToTheRoot) {
    write(drive('C'), "DOS/MSMOUSE.COM", "ms driver");
    found(2, "", "\\DOS");
    keys("y2");
    ASSERT_EQ(set_up(), RETURNED) << output();
    EXPECT_EQ(count("\n\nIs \\DOS\\MSMOUSE.COM a good copy of the correct mouse driver? (Y/N)"), 1);
    EXPECT_EQ(read(drive('C'), "MSMOUSE.COM"), "ms driver");
    EXPECT_EQ(state().mouse_driver, 2);
    EXPECT_STREQ(state().mouse_port, "2");
    EXPECT_EQ(line(), "MSMOUSE.COM /2");
}

TEST_F(MouseTest, DriverAlreadyInTheRootIsLeftAlone) {
    write(drive('C'), "MOUSE.COM", "driver");
    found(1, "", "");
    keys("Y1");
    ASSERT_EQ(set_up(), RETURNED) << output();
    EXPECT_EQ(count("copying"), 0);
    EXPECT_EQ(line(), "MOUSE.COM /1");
}

TEST_F(MouseTest, GoodCopyQuestionRepeatsUntilYOrN) {
    write(drive('C'), "MOUSE.COM", "driver");
    found(1, "", "");
    keys("x1Y3");
    ASSERT_EQ(set_up(), RETURNED) << output();
    EXPECT_EQ(count("a good copy of the correct mouse driver? (Y/N)"), 3);
    // The good-copy answer is not echoed; the port digit is.
    EXPECT_EQ(count("Y\n"), 0);
    EXPECT_EQ(count("?3\n"), 1);
    EXPECT_EQ(line(), "MOUSE.COM");  // a bus mouse takes no switch
}

TEST_F(MouseTest, BothDriversFoundAndTheSecondChosen) {
    write(drive('C'), "DOS/MOUSE.COM", "mouse");
    write(drive('C'), "UTIL/MSMOUSE.COM", "msmouse");
    found(3, "\\DOS", "\\UTIL");
    // A letter is no answer at the two-driver choice; digits only.
    keys("y2Y1");
    ASSERT_EQ(set_up(), RETURNED) << output();
    const std::string choice =
        "\nPress (1) for MOUSE.COM   (2) for MSMOUSE.COM  (0) if you are Unsure ?";
    EXPECT_EQ(count(choice), 2);
    EXPECT_EQ(count(choice + "2\n"), 1);
    EXPECT_EQ(count("\nfrom your hard disk. One place I found it was \\DOS\\MOUSE.COM\n"), 1);
    EXPECT_EQ(read(drive('C'), "MSMOUSE.COM"), "msmouse");
    EXPECT_EQ(line(), "MSMOUSE.COM /1");
}

TEST_F(MouseTest, BothDriversFoundAndTheFirstChosen) {
    write(drive('C'), "DOS/MOUSE.COM", "mouse");
    write(drive('C'), "UTIL/MSMOUSE.COM", "msmouse");
    found(3, "\\DOS", "\\UTIL");
    keys("1Y2");
    ASSERT_EQ(set_up(), RETURNED) << output();
    EXPECT_EQ(count("One place I found it was \\UTIL\\MSMOUSE.COM\n"), 1);
    EXPECT_EQ(read(drive('C'), "MOUSE.COM"), "mouse");
    EXPECT_FALSE(exists(drive('C'), "MSMOUSE.COM"));
    EXPECT_EQ(line(), "MOUSE.COM /2");
}

TEST_F(MouseTest, DriverFromTheMouseDisketteThenDiskOneBack) {
    changer('A', {"disk1", "mouse"});
    write(disk("disk1"), "DESIGN.PAR", "key");
    write(disk("mouse"), "MOUSE.COM", "diskette driver");
    write(disk("mouse"), "MSMOUSE.COM", "other driver");
    found(0, "", "");
    keys("x1a 1");
    ASSERT_EQ(set_up(), RETURNED) << output();
    EXPECT_EQ(count("\n\nPlease put the Original Mouse driver diskette in Drive A:"), 1);
    EXPECT_EQ(count("?1\n\n"), 1);
    EXPECT_EQ(count("\nPlease replace the disk in A: with DISK #1"), 1);
    EXPECT_EQ(count("WRONG DISK!"), 0);
    EXPECT_EQ(read(drive('C'), "MOUSE.COM"), "diskette driver");
    EXPECT_FALSE(exists(drive('C'), "MSMOUSE.COM"));
    EXPECT_EQ(state().mouse_driver, 1);
    EXPECT_EQ(line(), "MOUSE.COM /1");
}

TEST_F(MouseTest, DisketteWithoutADriverIsAskedForAgain) {
    changer('A', {"disk1", "mouse"});
    write(disk("disk1"), "DESIGN.PAR", "key");
    found(0, "", "");
    keys("10");
    EXPECT_EQ(set_up(), 8);
    EXPECT_EQ(count("\n\nUnable to locate a mouse driver."), 1);
    EXPECT_EQ(count("Please put the Original Mouse driver diskette"), 2);
    EXPECT_EQ(count("\nPlease find your Mouse driver disk before installing.."), 1);
}

// Where the driver was looked for, said once however often the diskette is
// asked for again.
TEST_F(MouseTest, DriverFoundNowhereIsNamedOnceOnStandardError) {
    changer('A', {"disk1", "mouse"});
    write(disk("disk1"), "DESIGN.PAR", "key");
    found(0, "", "");
    keys("1110");
    EXPECT_EQ(set_up(), 8);
    EXPECT_EQ(count("\n\nUnable to locate a mouse driver."), 3);
    EXPECT_EQ(errors(),
              "mouse driver: A:MOUSE.COM or A:MSMOUSE.COM: " + disk("disk1") + ":" + disk("mouse") +
                  ": on no disk of A: and nowhere on C:; add the mouse driver diskette (a "
                  "folder holding MOUSE.COM) at the end of DOS_DRIVE_A\n");
}

TEST_F(MouseTest, DriverOnTheDisketteSaysNothingOnStandardError) {
    changer('A', {"disk1", "mouse"});
    write(disk("disk1"), "DESIGN.PAR", "key");
    write(disk("mouse"), "MOUSE.COM", "driver");
    found(0, "", "");
    keys("1 1");
    ASSERT_EQ(set_up(), RETURNED) << output();
    EXPECT_EQ(read(drive('C'), "MOUSE.COM"), "driver");
    EXPECT_EQ(errors(), "");
}

TEST_F(MouseTest, WrongDiskInPlaceOfDiskOneIsAskedForAgain) {
    // Only the mouse diskette is at hand: disk 1 never comes back.
    write(drive('A'), "MSMOUSE.COM", "driver");
    found(0, "", "");
    keys("1  ");
    EXPECT_EQ(set_up(), 1);  // the keys run out while it waits
    EXPECT_EQ(read(drive('C'), "MSMOUSE.COM"), "driver");
    EXPECT_EQ(count("\nWRONG DISK!\nPlease replace the disk in A: with DISK #1"), 2);
    EXPECT_EQ(errors(), "Keyboard input ended.\n");
}

struct WayOut {
    const char* title;
    uint16_t drivers;
    const char* keys;
    const char* message;
};

TEST_F(MouseTest, FourWaysOutEndWithEight) {
    const WayOut cases[] = {
        {"unsure between two drivers", 3, "0",
         "\nPlease obtain help in this matter before installing..\n"},
        {"bad copy", 1, "n",
         "\n\nPlease remove this bad copy of the mouse driver beforing installing...\n"},
        {"no mouse diskette", 0, "0", "\nPlease find your Mouse driver disk before installing.."},
        {"port unknown", 1, "Y0",
         "\nPlease figure out which Com port to use before running Install."
         "\nThere may be a program on your mouse driver diskette that will help.\n"},
    };
    write(drive('C'), "MOUSE.COM", "driver");
    for (const WayOut& one : cases) {
        SCOPED_TRACE(one.title);
        found(one.drivers, "", "");
        clear_output();
        keys(one.keys);
        EXPECT_EQ(set_up(), 8);
        const std::string text = output();
        ASSERT_GE(text.size(), std::strlen(one.message));
        EXPECT_EQ(text.substr(text.size() - std::strlen(one.message)), one.message);
    }
}

TEST_F(MouseTest, PortQuestionTakesDigitsOnly) {
    write(drive('C'), "MOUSE.COM", "driver");
    found(1, "", "");
    keys("Ya9-2");
    ASSERT_EQ(set_up(), RETURNED);
    EXPECT_EQ(count("\n  (1) COM1  (2) COM2  (3) BUS  (0) UNSURE ?"), 4);
    EXPECT_STREQ(state().mouse_port, "2");
}

TEST_F(MouseTest, OpeningLinesNameTheProduct) {
    write(drive('C'), "MOUSE.COM", "driver");
    found(1, "", "");
    keys("Y1");
    ASSERT_EQ(set_up(), RETURNED);
    EXPECT_EQ(output().rfind("\n\n*** To use the Quorvel program, a mouse driver that ***"
                             "\n*** matches your mouse must be installed. ***\n",
                             0),
              0u);
}

TEST_F(MouseTest, MouseLineRule) {
    struct Case {
        uint16_t driver;
        const char* port;
        const char* line;
    };
    const Case cases[] = {
        {1, "1", "MOUSE.COM /1"}, {2, "2", "MSMOUSE.COM /2"}, {1, "3", "MOUSE.COM"},
        {2, "3", "MSMOUSE.COM"},  {3, "1", "MOUSE.COM /1"},   {0, "2", "MOUSE.COM /2"},
    };
    for (const Case& one : cases) {
        state().mouse_driver = one.driver;
        std::snprintf(state().mouse_port, sizeof state().mouse_port, "%s", one.port);
        EXPECT_EQ(line(), one.line) << one.driver << " " << one.port;
    }
}

}  // namespace
}  // namespace sequence_test
