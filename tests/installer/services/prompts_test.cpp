// The installer's questions, answered by scripted keys.
#include "installer/services/prompts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "installer/services/install_globals.h"
#include "tests/installer/services/console_fixture.h"

namespace {

using services_test::ConsoleTest;

// The fixture puts is_design_edition back to 0 around every case.
using PromptsTest = ConsoleTest;

// Queues keys on a scripted console, calls one of the installer's questions, and compares the
// answer and the whole screen transcript, in which a cleared screen appears as <CLS>. Keys and
// transcript both outlast a call, so the table loops clear the transcript before each case and
// make sure that no key is left for the next one.
const char NO_YES_LINE[] = "\nNO  (0)       YES (1)";

TEST_F(PromptsTest, NoYesWaitsThroughOtherKeysForTheDigits) {
    struct Case {
        std::string keys;
        int answer;
        size_t keys_left;
    };
    // In the third case Y, N, Enter, Esc and 2 are all passed over before the 1 answers. The
    // literal is split because the digits 21 would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"1", 1, 0},
        {"0", 0, 0},
        {"YN\r\x1b"
         "21",
         1, 0},
        {"yn 0", 0, 0},
        {"01", 0, 1},  // the first digit answers; the next key stays unread
    };
    for (const Case& c : cases) {
        console.clear_transcript();
        console.push_keys(c.keys);
        EXPECT_EQ(ask_no_yes("Proceed with installation"), c.answer) << c.keys;
        // Ignored keys leave no trace: the question and the option line are printed once, and not
        // even the accepted digit is echoed.
        EXPECT_EQ(console.transcript(), "\nProceed with installation\n" + std::string(NO_YES_LINE))
            << c.keys;
        // The count is taken before the leftovers are drained. An unread 1, as after "01", would
        // otherwise answer the next question asked.
        EXPECT_EQ(console.keys_left(), c.keys_left) << c.keys;
        while (console.keys_left() > 0) console.read_key();
    }
}

TEST_F(PromptsTest, AnExtendedKeyIsNotTakenForItsScanCode) {
    // Scan code 49 is the digit 1: the key is ignored as a whole.
    console.push_extended(49);
    console.push_keys("0");
    EXPECT_EQ(ask_no_yes("Q"), 0);
}

// After the ignored x the queue is empty. Waiting on would never end, so the prompt reports to the
// error output and exits.
TEST_F(PromptsTest, TheEndOfInputEndsTheProgramWithStatusOne) {
    console.push_keys("x");
    EXPECT_EQ(exit_status_of([] { ask_no_yes("Q"); }), 1);
    EXPECT_EQ(console.error_output(), "Keyboard input ended.\n");
}

TEST_F(PromptsTest, UpdateDirectoryFoldsAndEchoesTheAnswer) {
    struct Case {
        const char* keys;
        int answer;
        const char* echo;
    };
    // Only the accepted key is echoed, folded to a capital; x, 1 and Enter before the N print
    // nothing.
    const Case cases[] = {{"y", 1, "Y\n"}, {"Y", 1, "Y\n"}, {"n", 0, "N\n"}, {"x1\rN", 0, "N\n"}};
    for (const Case& c : cases) {
        console.clear_transcript();
        console.push_keys(c.keys);
        EXPECT_EQ(ask_update_directory("\\DESIGN"), c.answer) << c.keys;
        EXPECT_EQ(
            console.transcript(),
            std::string("\nDo you want to update the \\DESIGN directory (Y/N)?") + c.echo + "<CLS>")
            << c.keys;
    }
}

const char INCH_METRIC_TAIL[] =
    "program set-up in inches or metric.\n\n"
    "Please select the appropriate number option\n"
    "for directory \\QV\n";
// Kept apart from the text above it because a wrong key repeats this line alone.
const char OPTION_LINE[] = "INCH SETUP (0)             METRIC SETUP (1)\n";

TEST_F(PromptsTest, InchOrMetricOpeningLineByEditionAndDirectory) {
    struct Case {
        int design;
        int new_directory;
        const char* first_line;
    };
    const Case cases[] = {
        {0, 1, "Parameters and graphics have been supplied on this disk for\n"},
        {0, 0, "Graphics have been supplied on this disk for\n"},
        {1, 1, "Graphics have been supplied on this disk for\n"},
        {1, 0, "Graphics have been supplied on this disk for\n"},
    };
    for (const Case& c : cases) {
        // The edition reaches the prompt through this global, not as an argument, so it must be
        // set before the call.
        is_design_edition = static_cast<int16_t>(c.design);
        console.clear_transcript();
        console.push_keys("1");
        EXPECT_EQ(ask_inch_or_metric("\\QV", c.new_directory), 1);
        EXPECT_EQ(console.transcript(),
                  std::string(c.first_line) + INCH_METRIC_TAIL + OPTION_LINE + "<CLS>")
            << c.design << c.new_directory;
    }
}

TEST_F(PromptsTest, InchOrMetricRepeatsTheOptionLineForEveryWrongKey) {
    console.push_keys("m\r20");
    EXPECT_EQ(ask_inch_or_metric("\\QV", 0), 0);
    std::string options;
    // One line for the first showing and one for each of the wrong keys m, Enter and 2 make four;
    // the 0 then answers.
    for (int i = 0; i < 4; ++i) options += OPTION_LINE;
    EXPECT_EQ(console.transcript(), std::string("Graphics have been supplied on this disk for\n") +
                                        INCH_METRIC_TAIL + options + "<CLS>");
}

struct NameCase {
    std::string keys;
    const char* name;
    const char* echo;
};

// Letters are folded to capitals and other characters dropped without an echo. The ninth character
// is dropped as well, so "design123" ends as DESIGN12. A backspace rubs out the last character on
// screen with backspace, blank, backspace and frees its place: after two of them, 12345678 has
// room for 90.
TEST_F(PromptsTest, DirectoryNameTakesEightLettersAndDigits) {
    const NameCase cases[] = {
        {"design123\r", "DESIGN12", "DESIGN12"},
        {"\r", "", ""},
        {"\bqv\r", "QV", "QV"},  // a backspace on the empty name prints nothing
        {"ab\bc\r", "AC", "AB\b \bC"},
        {"a.b c-d\x1b\t/\\:e\r", "ABCDE", "ABCDE"},
        {"12345678\b\b90\r", "12345690", "12345678\b \b\b \b90"},
        {"\x81\xe9z\r", "Z", "Z"},  // characters beyond ASCII never get in
    };
    for (const NameCase& c : cases) {
        console.clear_transcript();
        console.push_keys(c.keys);
        char buffer[DIRECTORY_NAME_SIZE];
        // The filler makes a missing terminator show up as a wrong name, above all for the empty
        // answer.
        std::memset(buffer, 'x', sizeof buffer);
        read_directory_name(buffer);
        EXPECT_STREQ(buffer, c.name) << c.keys;
        EXPECT_EQ(console.transcript(), c.echo) << c.keys;
        // A full name does not end the input; Enter does, and it is consumed.
        EXPECT_EQ(console.keys_left(), 0u) << c.keys;
    }
}

TEST_F(PromptsTest, DirectoryNameIgnoresArrowAndFunctionKeys) {
    // Up (72 'H'), Home (71 'G') and F7 (65 'A') would be letters if their
    // scan codes were read as characters.
    console.push_extended(72);
    console.push_extended(71);
    console.push_extended(65);
    console.push_keys("d\r");
    char buffer[DIRECTORY_NAME_SIZE];
    read_directory_name(buffer);
    EXPECT_STREQ(buffer, "D");
}

}  // namespace
