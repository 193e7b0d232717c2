// The terminal is given back on every way out of a program: a normal end,
// exit(), SIGINT (also as a typed Ctrl+C), SIGTERM, SIGHUP, SIGPIPE (output
// into a pipe whose reader has gone); SIGTSTP gives it
// back while stopped, and SIGCONT takes it again and repaints the screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <cstdlib>
#include <string>

#include "platform/linux/terminal_console.h"
#include "platform/linux/terminal_mouse.h"
#include "tests/support/pty_session.h"

namespace {

enum class Ending { RETURN, EXIT_CALL };

// The program in the child: the console on the real standard streams, the
// mouse reporting on, a screen with a text, keys read until 'q'.
int run_console_program(Ending ending) {
    con::TerminalOptions options;
    options.handle_signals = true;
    options.utf8 = 1;
    con::TerminalConsole console(options);
    mouse::TerminalMouse driver(&console, true);
    driver.call(0, 0, 0, 0);
    console.set_attribute(0x70);
    console.clear_screen();
    console.goto_row_col(3, 5);
    const char ready[] = "READY \xdb";
    console.write(ready, sizeof ready - 1);
    for (;;) {
        int key = console.read_key();
        if (key == 'q' || key == con::KEY_INPUT_ENDED) break;
        if (key == 'e') {
            const char echo[] = " key";
            console.write(echo, sizeof echo - 1);
        } else {
            const char other[] = " other";  // any other key reaches the program too
            console.write(other, sizeof other - 1);
        }
    }
    if (ending == Ending::EXIT_CALL) std::exit(7);  // no destructor runs
    return 0;
}

void expect_given_back(const ptytest::PtySession& session) {
    struct termios now = session.modes();
    EXPECT_TRUE(ptytest::modes_are_cooked(now));
    EXPECT_EQ(now.c_lflag, session.initial_modes().c_lflag);
    EXPECT_EQ(now.c_iflag, session.initial_modes().c_iflag);
    EXPECT_FALSE(session.screen().mouse_reporting());
}

bool start_program(ptytest::PtySession* session, Ending ending) {
    if (!session->start_function([ending]() { return run_console_program(ending); })) return false;
    return session->wait_for_text("READY █", 5000);
}

TEST(TerminalSignals, NormalEndGivesTheTerminalBack) {
    ptytest::PtySession session;
    ASSERT_TRUE(start_program(&session, Ending::RETURN));
    EXPECT_FALSE(ptytest::modes_are_cooked(session.modes()));
    EXPECT_TRUE(session.screen().mouse_reporting());
    session.send("q");
    EXPECT_EQ(session.wait_exit(5000), 0);
    expect_given_back(session);
}

TEST(TerminalSignals, ExitCallRestoresThroughAtexit) {
    ptytest::PtySession session;
    ASSERT_TRUE(start_program(&session, Ending::EXIT_CALL));
    session.send("q");
    EXPECT_EQ(session.wait_exit(5000), 7);
    expect_given_back(session);
}

TEST(TerminalSignals, EachEndingSignalRestoresThenEndsTheProgramByIt) {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        ptytest::PtySession session;
        ASSERT_TRUE(start_program(&session, Ending::RETURN)) << signal_number;
        session.signal(signal_number);
        EXPECT_EQ(session.wait_exit(5000), 128 + signal_number) << signal_number;
        expect_given_back(session);
    }
}

TEST(TerminalSignals, TypedCtrlCInterrupts) {
    ptytest::PtySession session;
    ASSERT_TRUE(start_program(&session, Ending::RETURN));
    session.send("\x03");
    EXPECT_EQ(session.wait_exit(5000), 128 + SIGINT);
    expect_given_back(session);
}

TEST(TerminalSignals, StopGivesBackAndContinueTakesAgainAndRepaints) {
    ptytest::PtySession session;
    ASSERT_TRUE(start_program(&session, Ending::RETURN));
    session.signal(SIGTSTP);
    ASSERT_TRUE(session.wait_stopped(5000));
    session.read_for(100, 50);
    expect_given_back(session);

    session.clear_output();
    session.signal(SIGCONT);
    // The whole screen comes again, READY in its place, in its colours.
    ASSERT_TRUE(session.wait_for_output("READY", 5000));
    session.read_for(200, 100);
    EXPECT_NE(session.output().find("\x1b[3;1H    READY"), std::string::npos);
    EXPECT_EQ(session.screen().row_trimmed(3), "    READY █");
    EXPECT_TRUE(session.screen().reverse_at(3, 5));  // black on light grey: reverse video
    EXPECT_EQ(session.screen().background_at(3, 5), -1);
    EXPECT_FALSE(ptytest::modes_are_cooked(session.modes()));
    EXPECT_TRUE(session.screen().mouse_reporting());

    // Still reading keys, writing at the cursor it had.
    session.send("e");
    ASSERT_TRUE(session.wait_for_text("READY █ key", 5000));
    session.send("q");
    EXPECT_EQ(session.wait_exit(5000), 0);
    expect_given_back(session);
}

// Ctrl+L typed on the terminal paints the screen anew and is no key.
TEST(TerminalSignals, TypedCtrlLRepaintsWithoutReachingTheProgram) {
    ptytest::PtySession session;
    ASSERT_TRUE(start_program(&session, Ending::RETURN));
    session.read_for(100, 50);
    session.clear_output();
    session.send("\x0c");
    ASSERT_TRUE(session.wait_for_output("READY", 5000));
    session.read_for(200, 100);
    EXPECT_NE(session.output().find("\x1b[2J"), std::string::npos);
    EXPECT_NE(session.output().find("\x1b[3;1H    READY"), std::string::npos);
    session.send("e");
    ASSERT_TRUE(session.wait_for_text("READY █ key", 5000)) << session.screen().dump();
    EXPECT_FALSE(session.screen().shows("other"));
    session.send("x");  // another key does reach it
    EXPECT_TRUE(session.wait_for_text("READY █ key other", 5000)) << session.screen().dump();
    session.send("q");
    EXPECT_EQ(session.wait_exit(5000), 0);
    expect_given_back(session);
}

}  // namespace
