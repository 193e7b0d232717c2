// The mouse driver line of an earlier launch batch file.
#include "installer/services/mouse_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/installer/services/drive_fixture.h"

namespace {

using services_test::DriveTest;

// Feeds small batch files to read_mouse_switch and checks the driver number it returns together
// with the switch digit it stores. The files are written under hard() and then read by DOS path,
// with forget_listings in between. Driver 1 with switch "1" is also the answer when no usable line
// turns up, so cases where a MOUSE.COM line must be accepted use another digit.
class MouseLineTest : public DriveTest {};

struct SwitchCase {
    const char* what;
    std::string content;
    int driver;
    const char* switch_text;
};

std::string batch(const std::string& second_line) {
    return "CD \\\r\n" + second_line + "\r\nCD \\DESIGN\r\nLT\r\nCD \\\r\n";
}

// A line counts only in capitals, from the line start, and with a character after the slash.
// MSMOUSE.COM without a switch therefore gives driver 1, not 2.
TEST_F(MouseLineTest, Table) {
    const std::string long_line(100, 'X');
    const SwitchCase cases[] = {
        {"MOUSE.COM /2", batch("MOUSE.COM /2"), 1, "2"},
        {"MSMOUSE.COM /1", batch("MSMOUSE.COM /1"), 2, "1"},
        {"MSMOUSE.COM /4", batch("MSMOUSE.COM /4"), 2, "4"},
        {"bus mouse MOUSE.COM", batch("MOUSE.COM"), 1, "1"},
        {"bus mouse MSMOUSE.COM", batch("MSMOUSE.COM"), 1, "1"},
        {"lower case", batch("mouse.com /2"), 1, "1"},
        {"not at the line start", batch(" MOUSE.COM /2"), 1, "1"},
        {"ends right after the slash", batch("MOUSE.COM /"), 1, "1"},
        {"MSMOUSE ends after the slash, a later line counts", "MSMOUSE.COM /\r\nMSMOUSE.COM /3\r\n",
         2, "3"},
        {"slash at the end of the file", "CD \\\r\nMOUSE.COM /", 1, "1"},
        {"last line without line end", "CD \\\r\nMOUSE.COM /3", 1, "3"},
        {"LF line ends", "CD \\\nMSMOUSE.COM /2\nLT\n", 2, "2"},
        {"first matching line counts", batch("MOUSE.COM /2") + "MSMOUSE.COM /1\r\n", 1, "2"},
        {"first of two MOUSE lines", "MOUSE.COM /3\r\nMOUSE.COM /4\r\n", 1, "3"},
        {"no driver line", "CD \\\r\nLT\r\n", 1, "1"},
        {"empty file", "", 1, "1"},
        // The 80th character onwards of a long line is the same line, not a
        // line of its own.
        {"rest of a long line is not a line", std::string(79, 'X') + "MOUSE.COM /2\r\nLT\r\n", 1,
         "1"},
        {"line after a long line still counts", long_line + "MOUSE.COM /2\r\nMSMOUSE.COM /2\r\n", 2,
         "2"},
        {"a line of exactly 79 characters", std::string(79, 'Y') + "\r\nMOUSE.COM /4\r\n", 1, "4"},
        {"the text stops at Ctrl-Z", "CD \\\r\n\x1aMOUSE.COM /2\r\n", 1, "1"},
    };
    for (const SwitchCase& c : cases) {
        put_host_file(hard() + "/DESIGN.BAT", c.content);
        forget_listings();
        // The buffer has room for exactly one digit and the terminator. Filling both with 'x'
        // keeps an unwritten byte from passing for a result.
        char switch_text[2] = {'x', 'x'};
        EXPECT_EQ(read_mouse_switch("\\DESIGN.BAT", switch_text), c.driver) << c.what;
        EXPECT_STREQ(switch_text, c.switch_text) << c.what;
    }
}

TEST_F(MouseLineTest, MissingBatchFile) {
    // Starting from '9' proves that the fallback "1" is stored even when there is no file to read.
    char switch_text[2] = {'9', '9'};
    EXPECT_EQ(read_mouse_switch("\\QV.BAT", switch_text), 1);
    EXPECT_STREQ(switch_text, "1");
}

TEST_F(MouseLineTest, TheFileIsClosedOnEveryPath) {
    put_host_file(hard() + "/A.BAT", batch("MOUSE.COM /2"));
    put_host_file(hard() + "/B.BAT", "LT\r\n");
    forget_listings();
    for (int i = 0; i < 200; ++i) {
        char switch_text[2];
        ASSERT_EQ(read_mouse_switch("\\A.BAT", switch_text), 1) << i;
        // An unopenable A.BAT would still give driver 1, so only the "2" shows that the file was
        // really read. A handle lost on B.BAT, which has no driver line, would show here too.
        ASSERT_STREQ(switch_text, "2") << i;
        ASSERT_EQ(read_mouse_switch("\\B.BAT", switch_text), 1) << i;
    }
}

}  // namespace
