#include "platform/linux/crash_signals.h"

#include <signal.h>
#include <sys/mman.h>

namespace con {

namespace {

constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
constexpr int CRASH_SIGNAL_COUNT = sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0];
// The alternate stack when the process has none yet (a sanitizer brings
// its own).
constexpr size_t SIGNAL_STACK_BYTES = 64 * 1024;

void (*crash_give_back)() = nullptr;
struct sigaction earlier_actions[CRASH_SIGNAL_COUNT];

int slot_of(int signal_number) {
    for (int i = 0; i < CRASH_SIGNAL_COUNT; ++i)
        if (CRASH_SIGNALS[i] == signal_number) return i;
    return -1;
}

bool is_function(const struct sigaction& action) {
    if (action.sa_flags & SA_SIGINFO) return action.sa_sigaction != nullptr;
    return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

void on_crash_signal(int signal_number, siginfo_t* info, void* context) {
    if (crash_give_back != nullptr) crash_give_back();
    int slot = slot_of(signal_number);
    if (slot >= 0 && is_function(earlier_actions[slot])) {
        const struct sigaction& earlier = earlier_actions[slot];
        // Runs as it would have alone, and stays for a fault that comes back.
        sigaction(signal_number, &earlier, nullptr);
        if (earlier.sa_flags & SA_SIGINFO)
            earlier.sa_sigaction(signal_number, info, context);
        else
            earlier.sa_handler(signal_number);
        return;
    }
    // The default action: taken again by a fault when the handler returns,
    // or by the signal raised here (it stays pending until then).
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

// Keeps an alternate stack that is already there, else maps one.
void ensure_signal_stack() {
    stack_t current = {};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
    void* area = mmap(nullptr, SIGNAL_STACK_BYTES, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return;
    stack_t stack = {};
    stack.ss_sp = area;
    stack.ss_size = SIGNAL_STACK_BYTES;
    if (sigaltstack(&stack, nullptr) != 0) munmap(area, SIGNAL_STACK_BYTES);
}

}  // namespace

void catch_crash_signals(void (*give_back)()) {
    // Installed once: the earlier handlers are never our own.
    bool installed = crash_give_back != nullptr;
    crash_give_back = give_back;
    if (installed) return;
    ensure_signal_stack();
    for (int i = 0; i < CRASH_SIGNAL_COUNT; ++i) {
        struct sigaction action = {};
        action.sa_sigaction = on_crash_signal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(CRASH_SIGNALS[i], &action, &earlier_actions[i]);
    }
}

}  // namespace con
