// A key given back comes first; a poll never ends the program, also once
// the keyboard input has ended.
#include <gtest/gtest.h>

#include <string>

#include "platform/clib/con_io.h"
#include "tests/support/test_platform.h"

namespace {

TEST(ConKeys, AKeyGivenBackComesFirstThenTheKeyboard) {
    TestPlatform p;
    con_set_input_end_exits();
    p.console.push_keys("ab");
    EXPECT_EQ(con_poll_key(), 'a');
    con_ungetch('a');
    EXPECT_TRUE(con_key_waiting());
    EXPECT_EQ(con_poll_key(), 'a');  // a poll takes a key given back too
    con_ungetch('a');
    EXPECT_EQ(con_getch(), 'a');
    EXPECT_EQ(con_getch(), 'b');
    EXPECT_EQ(con_poll_key(), -1);  // input ended: no key, and the program goes on
    con_ungetch('z');
    EXPECT_EQ(con_getch(), 'z');
    EXPECT_EQ(p.console.keys_read(), 2);
    con_set_input_end_key(27);
}

TEST(ConKeys, NoKeyWaitingIsNoKey) {
    TestPlatform p;
    p.console.push_key('k');
    p.console.set_idle_polls(0);
    class Quiet : public con::MemoryConsole {
      public:
        bool key_waiting() override { return false; }
    } quiet;
    quiet.push_key('q');
    p.platform.console = &quiet;
    EXPECT_EQ(con_poll_key(), -1);
    EXPECT_EQ(quiet.keys_left(), 1u);
    p.platform.console = &p.console;
    EXPECT_EQ(con_poll_key(), 'k');
}

}  // namespace
