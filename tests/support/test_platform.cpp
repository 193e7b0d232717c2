#include "tests/support/test_platform.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "common/text.h"

namespace {

std::string env_name(char letter) {
    std::string name = "DOS_DRIVE_X";
    name[10] = static_cast<char>(text::ascii_upper(letter));
    return name;
}

long long now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

TestPlatform::TestPlatform(const TestPlatformOptions& options)
    : root(make_temp_dir("dos_test")),
      screen_(options.console ? options.console : &console),
      own_dos_(options.dos) {
    platform.console = screen_;
    // A wait for a key that runs out takes its time on the fake host's clock.
    console.on_wait = [this](int ms) { host.advance_clock(ms); };
    platform.host = &host;
    if (options.mouse) attach_mouse();
    if (options.heap_bytes > 0) {
        heap = std::make_unique<heap::ArenaHeap>(options.heap_bytes, options.heap_overflow_bytes);
        platform.heap = heap.get();
    }
    scope_ = std::make_unique<ScopedPlatform>(&platform);
    for (char letter : options.drives) map_drive(letter);
    for (const TestPlatformOptions::Changer& changer : options.changers)
        map_changer(changer.letter, changer.disks);
    rebuild();
}

TestPlatform::~TestPlatform() {
    // Streams left open are closed through the platform's own drive layer:
    // a layer the test put in front of it may be gone by now.
    platform.dos = own_dos_ != nullptr ? own_dos_ : drives_.get();
    if (platform.dos != nullptr) {
        Platform* active = g_platform;
        g_platform = &platform;
        dos_fcloseall();
        g_platform = active;
    }
    scope_.reset();
    drives_.reset();
    if (!root.empty()) remove_host_tree(root);
}

std::string TestPlatform::map_drive(char letter) {
    std::string path =
        root + "/drive_" + std::string(1, static_cast<char>(text::ascii_upper(letter)));
    make_host_dir(path);
    map_drive_to(letter, path);
    return path;
}

std::vector<std::string> TestPlatform::map_changer(char letter, int disks) {
    char upper = static_cast<char>(text::ascii_upper(letter));
    std::vector<std::string> paths;
    std::string value;
    for (int k = 1; k <= disks; ++k) {
        std::string path = root + "/drive_" + std::string(1, upper) + "/disk" + std::to_string(k);
        make_host_dir(path);
        paths.push_back(path);
        if (!value.empty()) value += ":";
        value += path;
    }
    map_drive_to(upper, value);
    return paths;
}

void TestPlatform::map_drive_to(char letter, const std::string& value) {
    char upper = static_cast<char>(text::ascii_upper(letter));
    host.set_env(env_name(upper), value);
    size_t colon = value.find(':');
    mapped_[upper] = colon == std::string::npos ? value : value.substr(0, colon);
    if (upper == 'C' || first_mapped_.empty()) first_mapped_ = mapped_[upper];
    rebuild();
}

void TestPlatform::unmap_drive(char letter) {
    host.unset_env(env_name(letter));
    mapped_.erase(static_cast<char>(text::ascii_upper(letter)));
    rebuild();
}

std::string TestPlatform::drive(char letter) const {
    auto found = mapped_.find(static_cast<char>(text::ascii_upper(letter)));
    return found == mapped_.end() ? std::string() : found->second;
}

void TestPlatform::set_host_cwd(const std::string& host_directory) {
    host_cwd_ = host_directory;
    rebuild();
}

bool TestPlatform::rebuild() {
    platform.dos = nullptr;
    platform.host_paths = nullptr;
    drives_.reset();
    problem_.clear();
    if (own_dos_ != nullptr) {
        platform.dos = own_dos_;
        return true;
    }
    std::string cwd = !host_cwd_.empty()       ? host_cwd_
                      : !first_mapped_.empty() ? first_mapped_
                                               : root;
    host::FakeHost* env = &host;
    drive_hooks = dos::DriveTestHooks{};
    dos::HostDrivesOptions options;
    options.test = &drive_hooks;
    drive_warnings.clear();
    options.warnings = &drive_warnings;
    drives_ = dos::HostDrives::create([env](const char* name) { return env->get_env(name); },
                                      cwd.c_str(), &problem_, options);
    platform.dos = drives_.get();
    platform.host_paths = drives_.get();
    return drives_ != nullptr;
}

CapturedRun run_program_capture(const std::string& exe, const std::vector<std::string>& args,
                                const std::vector<std::string>& env, const std::string& stdin_bytes,
                                const std::string& cwd, int timeout_seconds) {
    CapturedRun run;
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (::pipe2(in_pipe, O_CLOEXEC) != 0) return run;
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
        ::close(in_pipe[0]);
        ::close(in_pipe[1]);
        return run;
    }
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) ::close(fd);
        return run;
    }

    std::vector<std::string> argv_text;
    argv_text.push_back(exe);
    for (const std::string& a : args) argv_text.push_back(a);
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = env;
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::dup2(in_pipe[0], 0);
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) _exit(126);
        ::signal(SIGPIPE, SIG_DFL);
        ::execve(exe.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (pid < 0) {
        for (int fd : {in_pipe[1], out_pipe[0], err_pipe[0]}) ::close(fd);
        return run;
    }

    struct sigaction ignore {
    }, saved{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &saved);
    ::fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
    int in_fd = in_pipe[1], out_fd = out_pipe[0], err_fd = err_pipe[0];
    size_t written = 0;
    if (stdin_bytes.empty()) {
        ::close(in_fd);
        in_fd = -1;
    }
    long long deadline = now_ms() + static_cast<long long>(timeout_seconds) * 1000;
    while (out_fd >= 0 || err_fd >= 0) {
        long long left = deadline - now_ms();
        if (left <= 0) {
            run.timed_out = true;
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd fds[3];
        int count = 0;
        if (out_fd >= 0) fds[count++] = {out_fd, POLLIN, 0};
        if (err_fd >= 0) fds[count++] = {err_fd, POLLIN, 0};
        if (in_fd >= 0) fds[count++] = {in_fd, POLLOUT, 0};
        int ready = ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(left));
        if (ready < 0 && errno != EINTR) break;
        for (int i = 0; i < count && ready > 0; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == in_fd) {
                ssize_t put =
                    ::write(in_fd, stdin_bytes.data() + written, stdin_bytes.size() - written);
                if (put > 0) written += static_cast<size_t>(put);
                if ((put < 0 && errno != EAGAIN) || written == stdin_bytes.size()) {
                    ::close(in_fd);
                    in_fd = -1;
                }
                continue;
            }
            char buffer[65536];
            ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            std::string& sink = fds[i].fd == out_fd ? run.out : run.err;
            if (got > 0) {
                sink.append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                if (fds[i].fd == out_fd) {
                    ::close(out_fd);
                    out_fd = -1;
                } else {
                    ::close(err_fd);
                    err_fd = -1;
                }
            }
        }
    }
    for (int fd : {in_fd, out_fd, err_fd})
        if (fd >= 0) ::close(fd);
    int status = 0;
    if (!run.timed_out) {
        // The output is closed; the program may still be on its way out.
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (now_ms() > deadline) {
                run.timed_out = true;
                ::kill(-pid, SIGKILL);
                ::kill(pid, SIGKILL);
                break;
            }
            struct timespec pause = {0, 2000000};
            ::nanosleep(&pause, nullptr);
        }
    }
    if (run.timed_out) ::waitpid(pid, &status, 0);
    ::sigaction(SIGPIPE, &saved, nullptr);
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.status = 128 + WTERMSIG(status);
    return run;
}
