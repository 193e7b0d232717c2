// The signals of a fault in the program (SIGSEGV, SIGBUS, SIGABRT, SIGFPE,
// SIGILL): the terminal is given back, on an alternate signal stack so that
// a stack overflow is caught too, then the handler that was there before
// runs (a sanitizer's report) or the program dies by the same signal.
#pragma once

namespace con {

// Installs the handlers (once; a later call only names another give_back);
// give_back is async-signal-safe and gives the terminal back for good.
void catch_crash_signals(void (*give_back)());

}  // namespace con
