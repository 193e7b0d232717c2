#include "platform/linux/real_host.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace host {

namespace {

// A "Name:   value kB" line of a /proc file, in bytes; false when absent.
bool proc_value(const char* file, const char* name, uint64_t* bytes) {
    std::FILE* in = std::fopen(file, "re");
    if (in == nullptr) return false;
    char line[256];
    size_t length = std::strlen(name);
    bool found = false;
    while (std::fgets(line, sizeof line, in) != nullptr) {
        if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
            unsigned long long value = 0;
            if (std::sscanf(line + length + 1, "%llu", &value) == 1) {
                *bytes = static_cast<uint64_t>(value) * 1024;
                found = true;
            }
            break;
        }
    }
    std::fclose(in);
    return found;
}

uint64_t limit_of(int resource) {
    struct rlimit limit;
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    return static_cast<uint64_t>(limit.rlim_cur);
}

// SIGINT and SIGQUIT ignored for the object's lifetime (or until restore).
class InterruptsIgnored {
  public:
    InterruptsIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &saved_interrupt_);
        sigaction(SIGQUIT, &ignore, &saved_quit_);
    }
    ~InterruptsIgnored() { restore(); }
    InterruptsIgnored(const InterruptsIgnored&) = delete;
    InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;
    void restore() {
        sigaction(SIGINT, &saved_interrupt_, nullptr);
        sigaction(SIGQUIT, &saved_quit_, nullptr);
    }

  private:
    struct sigaction saved_interrupt_ {};
    struct sigaction saved_quit_ {};
};

// In the child: goes to host_directory, puts the settings in the
// environment and runs the program; when it cannot, writes errno to
// report_fd and ends with 127.
[[noreturn]] void start_child(const char* program, const char* const* arguments,
                              const char* host_directory, const char* const* settings,
                              int report_fd) {
    // The installer ignores it; the program it starts gets the default.
    signal(SIGXFSZ, SIG_DFL);
    int error = 0;
    if (host_directory != nullptr && host_directory[0] != '\0' && chdir(host_directory) != 0) {
        error = errno;
    } else {
        for (const char* const* s = settings; s != nullptr && *s != nullptr; ++s)
            putenv(const_cast<char*>(*s));
        const char* fallback[] = {program, nullptr};
        execvp(program, const_cast<char* const*>(arguments ? arguments : fallback));
        error = errno;
    }
    ssize_t ignored = write(report_fd, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

// The child's exit status (128 + the signal that ended it), or -1 when it
// never started (report_fd got its errno).
int wait_for_child(pid_t pid, int report_fd) {
    int error = 0;
    ssize_t got;
    do {
        got = read(report_fd, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report_fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (got > 0) return -1;  // it never started
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

class RealHost : public HostApi {
  public:
    const char* get_env(const char* name) override { return std::getenv(name); }

    void local_time(std::tm* out) override {
        std::time_t now = std::time(nullptr);
        localtime_r(&now, out);
    }

    int64_t clock_ms() override {
        struct timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }

    uint64_t available_memory() override {
        uint64_t available = 0;
        if (!proc_value("/proc/meminfo", "MemAvailable", &available)) {
            long pages = sysconf(_SC_AVPHYS_PAGES);
            long page = sysconf(_SC_PAGESIZE);
            if (pages > 0 && page > 0)
                available = static_cast<uint64_t>(pages) * static_cast<uint64_t>(page);
        }
        uint64_t used_space = 0, used_data = 0;
        proc_value("/proc/self/status", "VmSize", &used_space);
        proc_value("/proc/self/status", "VmData", &used_data);
        return obtainable_memory(available, limit_of(RLIMIT_AS), used_space, limit_of(RLIMIT_DATA),
                                 used_data);
    }

    int run_program(const char* program, const char* const* arguments,
                    const char* host_directory) override {
        return run_program_with_env(program, arguments, host_directory, nullptr);
    }

    int run_program_with_env(const char* program, const char* const* arguments,
                             const char* host_directory, const char* const* settings) override {
        if (program == nullptr || program[0] == '\0') return -1;
        // A pipe closed by a successful exec tells whether the child started.
        int report[2];
        if (pipe2(report, O_CLOEXEC) != 0) return -1;
        std::fflush(nullptr);
        // As the DOS command processor's caller: an interrupt typed while the
        // child runs is the child's, the installer waits and goes on.
        InterruptsIgnored ignored;
        pid_t pid = fork();
        if (pid < 0) {
            close(report[0]);
            close(report[1]);
            return -1;
        }
        if (pid == 0) {
            ignored.restore();
            close(report[0]);
            start_child(program, arguments, host_directory, settings, report[1]);
        }
        close(report[1]);
        return wait_for_child(pid, report[0]);
    }

    [[noreturn]] void exit_program(int status) override {
        std::fflush(nullptr);
        std::exit(status);
    }
};

}  // namespace

uint64_t obtainable_memory(uint64_t host_available, uint64_t limit_address_space,
                           uint64_t used_address_space, uint64_t limit_data, uint64_t used_data) {
    uint64_t result = host_available;
    if (limit_address_space != 0) {
        uint64_t room =
            limit_address_space > used_address_space ? limit_address_space - used_address_space : 0;
        if (room < result) result = room;
    }
    if (limit_data != 0) {
        uint64_t room = limit_data > used_data ? limit_data - used_data : 0;
        if (room < result) result = room;
    }
    return result;
}

std::unique_ptr<HostApi> make_real_host() { return std::make_unique<RealHost>(); }

}  // namespace host
