// The built installer under hostile trees and failing directories: a
// symbolic link at its temporary file's name pointing outside the drives, a
// read-only launch batch file (also as the superuser), distribution and
// hard-disk directories that cannot be read or whose read fails part way.
// Each case asserts the status and what is on the disk afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/host_files.h"
#include "tests/support/sample_distribution.h"
#include "tests/support/test_platform.h"

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

const char FINISHED[] = "\n\nFinished... PLEASE READ THE MANUAL\n";
const char READ_ERROR[] = "\n\aError reading from file (DISK MAY BE BAD)\n\n";
const char NEW_INSTALL_KEYS[] = "1 1Y0   ";
const char SETPRIV[] = "/usr/bin/setpriv";
const char STRACE[] = "/usr/bin/strace";

// The project's own command processor, as a user names it in COMSPEC.
std::string comspec() { return QUORVEL_COMMAND_PATH; }

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// How a program is run: as is, as the user nobody, or under strace failing
// the second read of one directory's entries (the first gives them, so the
// read fails part way).
enum class Runner { PLAIN, NOBODY, FAIL_SECOND_READ };

// Why a runner cannot run here, or "".
std::string cannot_run(Runner runner) {
    if (runner == Runner::NOBODY && ::geteuid() == 0 && ::access(SETPRIV, X_OK) != 0)
        return "setpriv is needed to run as an ordinary user";
    if (runner == Runner::FAIL_SECOND_READ) {
        if (SANITIZED) return "the sanitizers cannot run under ptrace";
        if (::access(STRACE, X_OK) != 0) return "strace is not installed";
    }
    return "";
}

// The command line of the program under the runner; failing: the directory
// whose read fails.
std::vector<std::string> command_of(Runner runner, const std::string& program,
                                    const std::vector<std::string>& args,
                                    const std::string& failing, std::string* exe) {
    std::vector<std::string> words;
    *exe = program;
    if (runner == Runner::NOBODY && ::geteuid() == 0) {
        *exe = SETPRIV;
        words = {"--reuid=65534", "--regid=65534", "--clear-groups", program};
    } else if (runner == Runner::FAIL_SECOND_READ) {
        *exe = STRACE;
        words = {"-f",   "-qq",
                 "-o",   "/dev/null",
                 "-P",   failing,
                 "-e",   "trace=getdents64",
                 "-e",   "inject=getdents64:error=EIO:when=2",
                 program};
    }
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

class FaultTable : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("fault_table." + std::to_string(getpid()) + "." +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        target_ = (root_ / "c").string();
        outside_ = (root_ / "outside").string();
        fs::create_directories(target_);
        fs::create_directories(outside_);
        ASSERT_TRUE(write_file(outside_ + "/VICTIM.TXT", "outside"));
        // Open to the unprivileged runs.
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
        fs::permissions(target_, fs::perms::all);
    }
    void TearDown() override {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(
                 root_, fs::directory_options::skip_permission_denied, ignored))
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::permissions(target_ + "/LOCKED", fs::perms::owner_all, ignored);
        fs::remove_all(root_, ignored);
    }

    // An empty target and the distribution, for a case run by runner; false
    // (the case is skipped, saying why) when the runner cannot run here.
    bool fresh_target_for(const char* what, Runner runner) {
        std::string why = cannot_run(runner);
        if (!why.empty()) {
            std::printf("skipped: %s: %s\n", what, why.c_str());
            return false;
        }
        fs::remove_all(target_);
        fs::create_directories(target_);
        fs::permissions(target_, fs::perms::all);
        build_distribution();
        return !::testing::Test::HasFatalFailure();
    }

    void build_distribution() {
        std::string error;
        ASSERT_TRUE(sample::build_sample_distribution(
            (root_ / "dist").string(), {sample::Edition::DESIGN, 24}, &disks_, &error))
            << error;
    }
    // The disk of the set that has the directory (as "INCH").
    std::string disk_with(const std::string& directory) const {
        for (const std::string& disk : disks_.disks)
            if (fs::is_directory(disk + "/" + directory)) return disk;
        return "";
    }

    CapturedRun install(const std::string& keys, Runner runner = Runner::PLAIN,
                        const std::string& failing = "") {
        std::vector<std::string> env = {
            "DOS_DRIVE_C=" + target_,
            "DOS_DRIVE_A=" + sample::changer_drive(disks_, true),
            "COMSPEC=" + comspec(),
            "PATH=/usr/bin:/bin",
        };
        std::string exe;
        std::vector<std::string> words = command_of(runner, INSTALL_PATH, {}, failing, &exe);
        return run_program_capture(exe, words, env, keys, target_, 120);
    }

    std::string target(const std::string& path) const { return read_file(target_ + "/" + path); }
    std::string victim() const { return read_file(outside_ + "/VICTIM.TXT"); }
    void link_outside(const std::string& at) {
        ASSERT_EQ(::symlink((outside_ + "/VICTIM.TXT").c_str(), at.c_str()), 0) << at;
    }

    fs::path root_;
    std::string target_;
    std::string outside_;
    sample::DiskSet disks_;
};

TEST_F(FaultTable, AnUpdateRunReplacesALinkedTemporaryFileAndWritesNothingOutside) {
    build_distribution();
    ASSERT_EQ(install(NEW_INSTALL_KEYS).status, 0);
    link_outside(target_ + "/DESIGN/TEMP.$$$");
    // Update \DESIGN in inches, past the backup warning, every disk.
    CapturedRun run = install("Y0Y1   ");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(ends_with(run.out, FINISHED));
    EXPECT_EQ(victim(), "outside");
    EXPECT_FALSE(fs::exists(fs::symlink_status(target_ + "/DESIGN/TEMP.$$$")));
    for (const char* name : {"DESIGN.PAR", "LT.EXE", "README.TXT"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(host_is_regular(target_ + "/DESIGN/" + name));
        EXPECT_EQ(target(std::string("DESIGN/") + name), read_file(disks_.disks[0] + "/" + name));
    }
}

TEST_F(FaultTable, AReadOnlyLaunchBatchFileIsKeptWithStatus14) {
    build_distribution();
    ASSERT_TRUE(write_file(target_ + "/DESIGN.BAT", "old batch\r\n"));
    ASSERT_EQ(::chmod((target_ + "/DESIGN.BAT").c_str(), 0444), 0);
    // A new installation, yes to overwriting the batch file.
    CapturedRun run = install("1 1Y01   ");
    EXPECT_EQ(run.status, 14) << run.out << run.err;
    EXPECT_NE(run.out.find("Unable to create \\DESIGN.BAT"), std::string::npos) << run.out;
    EXPECT_EQ(target("DESIGN.BAT"), "old batch\r\n");
    EXPECT_FALSE(fs::exists(target_ + "/TEMP.$$$"));
}

TEST_F(FaultTable, ADistributionDirectoryThatCannotBeReadIsAReadErrorOfTheDisk) {
    struct Case {
        const char* what;
        Runner runner;
    };
    const Case cases[] = {
        {"\\INCH unreadable, as an ordinary user", Runner::NOBODY},
        {"the read of \\INCH failing part way", Runner::FAIL_SECOND_READ},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        if (!fresh_target_for(one.what, one.runner)) continue;
        std::string inch = disk_with("INCH") + "/INCH";
        ASSERT_NE(inch, "/INCH");
        if (one.runner == Runner::NOBODY) fs::permissions(inch, fs::perms::none);
        CapturedRun run = install(NEW_INSTALL_KEYS, one.runner, inch);
        fs::permissions(inch, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        EXPECT_EQ(run.status, 11) << run.out << run.err;
        EXPECT_NE(run.out.find(READ_ERROR), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find(FINISHED), std::string::npos);
        // The disks before it are in; nothing of \INCH and no temporary file.
        EXPECT_TRUE(host_is_regular(target_ + "/DESIGN/LT.EXE"));
        EXPECT_FALSE(fs::exists(target_ + "/DESIGN/DOORS.PGR"));
        EXPECT_FALSE(fs::exists(target_ + "/DESIGN/TEMP.$$$"));
    }
}

TEST_F(FaultTable, AHardDiskDirectoryThatCannotBeReadHoldsNothingForTheWalk) {
    struct Case {
        const char* what;
        Runner runner;
    };
    const Case cases[] = {
        {"C:\\LOCKED unreadable, as an ordinary user", Runner::NOBODY},
        {"the read of C:\\LOCKED failing part way", Runner::FAIL_SECOND_READ},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        if (!fresh_target_for(one.what, one.runner)) continue;
        // An installation the walk would offer for update, were it read.
        std::string locked = target_ + "/LOCKED";
        ASSERT_TRUE(write_file(locked + "/DESIGN.PAR", "x"));
        ASSERT_TRUE(write_file(locked + "/LT.EXE", "x"));
        if (one.runner == Runner::NOBODY) fs::permissions(locked, fs::perms::none);
        CapturedRun run = install(NEW_INSTALL_KEYS, one.runner, locked);
        fs::permissions(locked, fs::perms::owner_all);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(ends_with(run.out, FINISHED)) << run.out;
        EXPECT_EQ(run.out.find("\\LOCKED directory"), std::string::npos);
        EXPECT_TRUE(host_is_regular(target_ + "/DESIGN/LT.EXE"));
        EXPECT_EQ(read_file(locked + "/LT.EXE"), "x");
    }
}

}  // namespace
