#include "tests/support/program_exit.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/fake_host.h"

int exit_status_of(const std::function<void()>& code) {
    try {
        code();
    } catch (const host::ProgramExit& exit) {
        return exit.status;
    }
    return RETURNED;
}

int exit_status_in_child(const std::function<int()>& code) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) _exit(code());
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return 200 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
