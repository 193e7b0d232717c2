// The real host: child processes without a shell, the memory still
// obtainable under the process limits, and the exit.
#include "platform/linux/real_host.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/test_platform.h"

namespace {

TEST(HostReal, RunsAProgramInTheDirectoryWithoutAShell) {
    TestPlatform platform;
    std::string work = platform.root + "/work dir";
    ASSERT_TRUE(make_host_dir(work));
    auto host = host::make_real_host();
    // The arguments reach the program as they are: no shell expands them.
    const char* arguments[] = {"/bin/sh", "-c",
                               "pwd > out.txt; printf '%s' \"$0\" >> out.txt; exit 7", "$HOME *",
                               nullptr};
    EXPECT_EQ(host->run_program("/bin/sh", arguments, work.c_str()), 7);
    EXPECT_EQ(read_file(work + "/out.txt"), work + "\n$HOME *");

    const char* plain[] = {"true", nullptr};  // found on the PATH
    EXPECT_EQ(host->run_program("true", plain, work.c_str()), 0);
}

TEST(HostReal, AProgramStartedGetsTheDefaultActionOfTheFileSizeSignal) {
    TestPlatform platform;
    auto host = host::make_real_host();
    // The programs ignore SIGXFSZ; what they start is ended by it again
    // when it writes past its file-size limit (128 + 25 from the shell).
    struct sigaction ignore {
    }, saved{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &saved);
    const char* arguments[] = {"/bin/sh", "-c", "ulimit -f 1; head -c 8192 /dev/zero > big",
                               nullptr};
    int status = host->run_program("/bin/sh", arguments, platform.root.c_str());
    sigaction(SIGXFSZ, &saved, nullptr);
    EXPECT_EQ(status, 128 + SIGXFSZ);
}

TEST(HostReal, AProgramThatCannotStartGivesMinusOne) {
    TestPlatform platform;
    auto host = host::make_real_host();
    const char* arguments[] = {"/no/such/program", "/C", "X.BAT", nullptr};
    EXPECT_EQ(host->run_program("/no/such/program", arguments, platform.root.c_str()), -1);
    std::string script = platform.root + "/noexec.sh";
    write_file(script, "#!/bin/sh\nexit 0\n");  // not executable
    const char* again[] = {script.c_str(), nullptr};
    EXPECT_EQ(host->run_program(script.c_str(), again, platform.root.c_str()), -1);
    const char* other[] = {"true", nullptr};
    EXPECT_EQ(host->run_program("true", other, (platform.root + "/missing").c_str()), -1);
    // A program that starts and fails is not "cannot start".
    const char* failing[] = {"false", nullptr};
    EXPECT_EQ(host->run_program("false", failing, platform.root.c_str()), 1);
}

TEST(HostReal, AnInterruptWhileTheChildRunsIsTheChilds) {
    TestPlatform platform;
    // In a child of the test, so a fault cannot end the test program.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGINT, SIG_DFL);
        auto host = host::make_real_host();
        const char* arguments[] = {"/bin/sh", "-c", "kill -INT $PPID; exit 5", nullptr};
        int status = host->run_program("/bin/sh", arguments, platform.root.c_str());
        struct sigaction now {};
        sigaction(SIGINT, nullptr, &now);
        _exit(status == 5 && now.sa_handler == SIG_DFL ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(HostReal, ObtainableMemoryIsBoundedByTheLimits) {
    const uint64_t G = 1ull << 30, M = 1ull << 20;
    struct Case {
        uint64_t available, as_limit, as_used, data_limit, data_used, expected;
    };
    const Case cases[] = {
        {8 * G, 0, 0, 0, 0, 8 * G},                         // no limits
        {8 * G, 1 * G, 300 * M, 0, 0, 724 * M},             // address space
        {8 * G, 0, 0, 512 * M, 12 * M, 500 * M},            // data size
        {8 * G, 1 * G, 100 * M, 512 * M, 12 * M, 500 * M},  // the tighter one
        {200 * M, 1 * G, 100 * M, 0, 0, 200 * M},           // the host has less
        {8 * G, 100 * M, 300 * M, 0, 0, 0},                 // already over the limit
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            host::obtainable_memory(c.available, c.as_limit, c.as_used, c.data_limit, c.data_used),
            c.expected);
}

TEST(HostReal, AvailableMemoryFollowsTheAddressSpaceLimit) {
    auto host = host::make_real_host();
    uint64_t unlimited = host->available_memory();
    EXPECT_GT(unlimited, 0u);
    // In a child, so the limit stays there.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        FILE* status = fopen("/proc/self/status", "r");
        unsigned long long vm_size_kb = 0;
        char line[256];
        while (status && fgets(line, sizeof line, status))
            if (sscanf(line, "VmSize: %llu", &vm_size_kb) == 1) break;
        if (status) fclose(status);
        if (vm_size_kb == 0) _exit(4);
        struct rlimit limit;
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = vm_size_kb * 1024 + (1ull << 40);  // far above what is used
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
        uint64_t loose = host->available_memory();
        // The headroom under the limit shrinks as the limit does.
        limit.rlim_cur = vm_size_kb * 1024 + (64ull << 20);
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
        uint64_t tight = host->available_memory();
        bool ok = tight <= (64ull << 20) && tight > (32ull << 20) && loose >= tight;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(HostReal, EnvironmentAndExit) {
    auto host = host::make_real_host();
    setenv("HOST_REAL_TEST_VALUE", "D:\\PROD", 1);
    ASSERT_NE(host->get_env("HOST_REAL_TEST_VALUE"), nullptr);
    EXPECT_STREQ(host->get_env("HOST_REAL_TEST_VALUE"), "D:\\PROD");
    unsetenv("HOST_REAL_TEST_VALUE");
    EXPECT_EQ(host->get_env("HOST_REAL_TEST_VALUE"), nullptr);

    std::tm now{};
    host->local_time(&now);
    EXPECT_GE(now.tm_year + 1900, 2020);

    // The clock of the waits with a limit goes on as the system's does.
    struct timespec before {};
    clock_gettime(CLOCK_MONOTONIC, &before);
    int64_t first = host->clock_ms();
    EXPECT_GE(first, static_cast<int64_t>(before.tv_sec) * 1000);
    EXPECT_GE(host->clock_ms(), first);

    // The exit flushes what the C library still holds.
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        std::printf("pending");
        host->exit_program(42);
    }
    close(out[1]);
    char buffer[32];
    ssize_t got = read(out[0], buffer, sizeof buffer);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42);
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<size_t>(got) : 0), "pending");
}

}  // namespace
