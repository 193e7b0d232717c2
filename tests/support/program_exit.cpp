#include "tests/support/program_exit.h"

#include "tests/support/fake_host.h"

int exit_status_of(const std::function<void()>& code) {
    try {
        code();
    } catch (const host::ProgramExit& exit) {
        return exit.status;
    }
    return RETURNED;
}
