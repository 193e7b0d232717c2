// Running code that may end the program. The programs end through con_exit,
// that is the host's exit_program; the fake host turns that into an
// exception that unwinds to the test, caught here.
//
//   EXPECT_EQ(exit_status_of([] { ask_no_yes("Q"); }), 1);
//   EXPECT_EQ(exit_status_of([] { scan_hard_disk(&state); }), RETURNED);
//   status = exit_status_of([&] { con_exit(lister_main(argc, argv)); });
#pragma once

#include <functional>

// What exit_status_of gives when the code returned instead of ending the
// program (no exit status is negative).
constexpr int RETURNED = -1000;

// The status the code ended the program with, or RETURNED.
int exit_status_of(const std::function<void()>& code);

// Runs code in a forked child (for code that must meet the real host: its
// signals, its limits) and gives the child's exit status, or 200 + the
// signal that ended it.
int exit_status_in_child(const std::function<int()>& code);

// The same as the unprivileged user nobody when the test runs as the
// superuser (whom permissions do not bind), else as the user as is; 100
// when the child could not become nobody.
int exit_status_as_unprivileged(const std::function<int()>& code);
