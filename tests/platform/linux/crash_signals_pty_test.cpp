// Real faults in a program that has the terminal: a stack overflow (caught
// on the alternate signal stack), a write through a null pointer and
// abort() each give the terminal back (normal mode, mouse reporting off,
// colours reset, the cursor shown) before the program dies by the signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>

#include <cstdlib>
#include <string>

#include "platform/linux/terminal_console.h"
#include "platform/linux/terminal_mouse.h"
#include "tests/support/pty_session.h"
#include "tests/support/under_sanitizer.h"

namespace {

volatile int sink = 0;
int* volatile nowhere = nullptr;
// Always true, but the compiler cannot know.
volatile bool keep_going = true;

// Recurses until the stack runs out; the frame cannot be optimised away.
int overflow_stack(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    sink = sink + frame[0];
    if (!keep_going) return 0;
    return overflow_stack(depth + 1) + frame[0];
}

// The child: the console with its signal handlers, the mouse on, colours
// sent, then the fault the key asks for.
int run_faulting_program() {
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    con::TerminalOptions options;
    options.handle_signals = true;
    options.utf8 = 1;
    con::TerminalConsole console(options);
    mouse::TerminalMouse driver(&console, true);
    driver.call(0, 0, 0, 0);
    console.set_attribute(0x1E);
    console.clear_screen();
    console.goto_row_col(2, 3);
    const char ready[] = "READY";
    console.write(ready, sizeof ready - 1);
    console.flush();
    for (;;) {
        int key = console.read_key();
        if (key == 's') return overflow_stack(0);
        if (key == 'n') *nowhere = 1;
        if (key == 'a') std::abort();
        if (key == con::KEY_INPUT_ENDED) return 0;
    }
}

TEST(CrashSignals, RealFaultsGiveTheTerminalBackAndEndByTheirSignal) {
    struct Case {
        char key;
        int signal_number;
        const char* title;
    };
    const Case cases[] = {
        {'s', SIGSEGV, "stack overflow"},
        {'n', SIGSEGV, "null pointer write"},
        {'a', SIGABRT, "abort"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.title);
#ifdef UNDER_SANITIZER
        // The undefined-behaviour sanitizer reports the null store itself
        // and ends the program without any signal.
        if (one.key == 'n') continue;
#endif
        ptytest::PtySession session;
        ASSERT_TRUE(session.start_function(run_faulting_program));
        ASSERT_TRUE(session.wait_for_text("READY", 5000));
        EXPECT_TRUE(session.screen().mouse_reporting());
        EXPECT_FALSE(ptytest::modes_are_cooked(session.modes()));
        session.send(std::string(1, one.key));
        int status = session.wait_exit(20000);
#ifdef UNDER_SANITIZER
        // The sanitizer's handler, chained to, reports and ends the program.
        EXPECT_NE(status, 0);
        EXPECT_NE(status, -1);
#else
        EXPECT_EQ(status, 128 + one.signal_number);
#endif
        session.read_for(200, 50);
        struct termios now = session.modes();
        EXPECT_TRUE(ptytest::modes_are_cooked(now));
        EXPECT_EQ(now.c_lflag, session.initial_modes().c_lflag);
        EXPECT_FALSE(session.screen().mouse_reporting());
        const std::string& output = session.output();
        size_t ready = output.find("READY");
        ASSERT_NE(ready, std::string::npos);
        EXPECT_NE(output.find("\x1b[0m", ready), std::string::npos);
        EXPECT_NE(output.find("\x1b[?25h", ready), std::string::npos);
    }
}

}  // namespace
