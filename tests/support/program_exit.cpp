#include "tests/support/program_exit.h"

#include <grp.h>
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

int exit_status_as_unprivileged(const std::function<int()>& code) {
    return exit_status_in_child([&code] {
        constexpr uid_t NOBODY = 65534;
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(NOBODY, NOBODY, NOBODY) != 0 ||
             setresuid(NOBODY, NOBODY, NOBODY) != 0))
            return 100;
        return code();
    });
}
