#include "tests/support/limited_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The child's side: the pipes on 0, 1 and 2, the set-up, the exec.
[[noreturn]] void start_child(const std::string& program, const std::vector<std::string>& env,
                              const std::string& cwd, const RunSetup& setup, int in, int out,
                              int err) {
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(SETUP_FAILED);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(SETUP_FAILED);
    signal(SIGPIPE, SIG_DFL);
    if (setup.prepare && !setup.prepare()) _exit(SETUP_FAILED);
    for (int fd : setup.closed) close(fd);
    std::vector<std::string> env_text = env;
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    alarm(static_cast<unsigned>(setup.timeout_seconds));  // survives the exec
    execve(program.c_str(), argv, envp.data());
    _exit(127);
}

// Reads both pipes to their ends.
void drain(int out, int err, LimitedRun* run) {
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* texts[2] = {&run->out, &run->err};
    int open_count = 2;
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
}

}  // namespace

LimitedRun run_limited(const std::string& program, const std::vector<std::string>& env,
                       const std::string& cwd, const RunSetup& setup) {
    LimitedRun run;
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0) return run;
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return run;
    // The keys fit the pipe's buffer: they are all there before the start.
    ssize_t put = write(in[1], setup.keys.data(), setup.keys.size());
    close(in[1]);
    if (put != static_cast<ssize_t>(setup.keys.size())) return run;
    pid_t pid = fork();
    if (pid == 0) start_child(program, env, cwd, setup, in[0], out[1], err[1]);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        return run;
    }
    drain(out[0], err[0], &run);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    return run;
}
