// The built lister over a run directory one of whose category directories
// cannot be read: the report and the status are those of an empty category,
// and standard error names the directory and the reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/host_files.h"
#include "tests/support/test_platform.h"
#include "tests/support/under_sanitizer.h"

namespace fs = std::filesystem;

namespace {

const char STRACE[] = "/usr/bin/strace";
const char SETPRIV[] = "/usr/bin/setpriv";

class ListerFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = (fs::temp_directory_path() /
                 ("lister_faults." + std::to_string(getpid()) + "." +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                    .string();
        fs::remove_all(root_);
        fs::create_directories(root_);
        fs::permissions(root_, fs::perms::all);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(qv("c") + "/3DOBJECT", fs::perms::owner_all, ignored);
        fs::remove_all(root_, ignored);
    }

    std::string qv(const std::string& drive) const { return root_ + "/" + drive + "/QV"; }

    // A DETAIL run directory on the drive folder; every folder open to all.
    void make_run_directory(const std::string& drive) {
        CapturedRun made =
            run_program_capture(std::string(TEST_BINARY_DIR) + "/samples/make_sample_rundir",
                                {qv(drive), "detail"}, {}, "", root_);
        ASSERT_EQ(made.status, 0) << made.err;
        for (const auto& entry : fs::recursive_directory_iterator(root_ + "/" + drive)) {
            fs::permissions(entry.path(), entry.is_directory()
                                              ? fs::perms::all
                                              : fs::perms::owner_all | fs::perms::others_read |
                                                    fs::perms::group_read);
        }
        fs::permissions(root_ + "/" + drive, fs::perms::all);
    }

    // dravelin DET in the run directory, started by the runner's words
    // (none: as it is).
    CapturedRun list(const std::string& drive, const std::vector<std::string>& runner = {}) {
        std::vector<std::string> words(runner.begin() + (runner.empty() ? 0 : 1), runner.end());
        if (!runner.empty()) words.push_back(DRAVELIN_PATH);
        words.push_back("DET");
        std::vector<std::string> env = {"PATH=/usr/bin:/bin", "DOS_DRIVE_C=" + root_ + "/" + drive};
        return run_program_capture(runner.empty() ? DRAVELIN_PATH : runner[0], words, env, "",
                                   qv(drive), 60);
    }

    std::string root_;
};

TEST_F(ListerFaults, ACategoryDirectoryThatCannotBeReadIsEmptyInTheReportAndNamedOnStandardError) {
    // The reference: the same run directory with the category's folder empty.
    make_run_directory("ref");
    for (const auto& entry : fs::directory_iterator(qv("ref") + "/3DOBJECT"))
        fs::remove_all(entry.path());
    CapturedRun reference = list("ref");
    ASSERT_EQ(reference.status, 0) << reference.err;
    ASSERT_EQ(reference.err, "");
    std::string expected_report = read_file(qv("ref") + "/DRAVELIN.TXT");

    struct Case {
        const char* what;
        std::vector<std::string> runner;  // the program and words before dravelin
        std::string why_not;
    };
    std::string failing = qv("c") + "/3DOBJECT";
    auto injected = [&](const char* when) {
        return std::vector<std::string>{STRACE,
                                        "-f",
                                        "-qq",
                                        "-o",
                                        "/dev/null",
                                        "-P",
                                        failing,
                                        "-e",
                                        "trace=getdents64",
                                        "-e",
                                        std::string("inject=getdents64:error=EIO:when=") + when};
    };
    std::string no_strace;
#ifdef UNDER_SANITIZER
    no_strace = "the sanitizers cannot run under ptrace";
#endif
    if (no_strace.empty() && ::access(STRACE, X_OK) != 0) no_strace = "strace is not installed";
    std::string no_nobody;
    if (::geteuid() == 0 && ::access(SETPRIV, X_OK) != 0)
        no_nobody = "setpriv is needed to run as an ordinary user";
    const Case cases[] = {
        {"its first read fails (EIO)", injected("1"), no_strace},
        {"its read fails part way (EIO)", injected("2"), no_strace},
        {"it cannot be read for permission",
         ::geteuid() == 0
             ? std::vector<std::string>{SETPRIV, "--reuid=65534", "--regid=65534", "--clear-groups"}
             : std::vector<std::string>{},
         no_nobody},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        if (!one.why_not.empty()) {
            std::printf("skipped: %s: %s\n", one.what, one.why_not.c_str());
            continue;
        }
        fs::remove_all(root_ + "/c");
        make_run_directory("c");
        bool by_permission = std::string(one.what).find("permission") != std::string::npos;
        if (by_permission) fs::permissions(failing, fs::perms::none);
        CapturedRun run = list("c", one.runner);
        if (by_permission) fs::permissions(failing, fs::perms::owner_all);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, reference.out);
        EXPECT_EQ(read_file(qv("c") + "/DRAVELIN.TXT"), expected_report);
        std::string wanted = "dravelin: directory cannot be read: " + failing + ": ";
        ASSERT_EQ(run.err.compare(0, wanted.size(), wanted), 0) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
}

}  // namespace
