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

// How a program is run: as is, as the user nobody, or under strace with a
// fault injected into the calls on one host path (a call on a descriptor
// counts for the path the descriptor is open on).
enum class Runner { PLAIN, NOBODY, INJECTED };

// The fault strace injects: the calls (a list for -e trace and inject),
// the error, which of the calls on the path fail ("1", "2+").
struct Injection {
    std::string calls;
    std::string error = "EIO";
    std::string when = "1";
    std::string path;
};

// The read of a directory's entries failing at its first call, or at its
// second (the first gives the entries, so the read fails part way).
Injection failing_read(const std::string& path, const char* when = "1") {
    return {"getdents64", "EIO", when, path};
}

// Why a runner cannot run here, or "".
std::string cannot_run(Runner runner) {
    if (runner == Runner::NOBODY && ::geteuid() == 0 && ::access(SETPRIV, X_OK) != 0)
        return "setpriv is needed to run as an ordinary user";
    if (runner == Runner::INJECTED) {
        if (SANITIZED) return "the sanitizers cannot run under ptrace";
        if (::access(STRACE, X_OK) != 0) return "strace is not installed";
    }
    return "";
}

// The command line of the program under the runner.
std::vector<std::string> command_of(Runner runner, const std::string& program,
                                    const std::vector<std::string>& args,
                                    const Injection& injection, std::string* exe) {
    std::vector<std::string> words;
    *exe = program;
    if (runner == Runner::NOBODY && ::geteuid() == 0) {
        *exe = SETPRIV;
        words = {"--reuid=65534", "--regid=65534", "--clear-groups", program};
    } else if (runner == Runner::INJECTED) {
        *exe = STRACE;
        words = {"-f", "-qq", "-o", "/dev/null"};
        if (!injection.path.empty()) words.insert(words.end(), {"-P", injection.path});
        words.insert(words.end(), {"-e", "trace=" + injection.calls, "-e",
                                   "inject=" + injection.calls + ":error=" + injection.error +
                                       ":when=" + injection.when,
                                   program});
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
                        const Injection& injection = {}) {
        std::vector<std::string> env = {
            "DOS_DRIVE_C=" + target_,
            "DOS_DRIVE_A=" + sample::changer_drive(disks_, true),
            "COMSPEC=" + comspec(),
            "PATH=/usr/bin:/bin",
        };
        std::string exe;
        std::vector<std::string> words = command_of(runner, INSTALL_PATH, {}, injection, &exe);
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

// A line of standard error: the installer's name, then its parts.
std::string error_line(const std::string& what, const std::string& path,
                       const std::string& reason) {
    return "quorvel-install: " + what + ": " + path + ": " + reason + "\n";
}

// Whether any file named TEMP.$$$ lies in the tree.
bool temporary_file_in(const std::string& tree) {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(tree, ignored))
        if (entry.path().filename() == "TEMP.$$$") return true;
    return false;
}

TEST_F(FaultTable, ADistributionDirectoryThatCannotBeReadIsAReadErrorOfTheDisk) {
    struct Case {
        const char* what;
        Runner runner;
        fs::perms perms;    // of \INCH for the run (NOBODY)
        const char* calls;  // INJECTED: the calls on \INCH that fail
        const char* when;
        const char* reason;
    };
    const fs::perms all = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
    const fs::perms readable_only =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const Case cases[] = {
        {"\\INCH unreadable, as an ordinary user", Runner::NOBODY, fs::perms::none, "", "",
         "Permission denied"},
        {"\\INCH readable but not searchable, as an ordinary user", Runner::NOBODY, readable_only,
         "", "", "Permission denied"},
        {"the read of \\INCH failing", Runner::INJECTED, all, "getdents64", "1",
         "Input/output error"},
        {"the read of \\INCH failing part way", Runner::INJECTED, all, "getdents64", "2",
         "Input/output error"},
        // The third look at \INCH is the status of its first entry.
        {"an entry of \\INCH that cannot be looked at", Runner::INJECTED, all, "newfstatat", "3",
         "Input/output error"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        if (!fresh_target_for(one.what, one.runner)) continue;
        std::string inch = disk_with("INCH") + "/INCH";
        ASSERT_NE(inch, "/INCH");
        fs::permissions(inch, one.perms);
        CapturedRun run = install(NEW_INSTALL_KEYS, one.runner, {one.calls, "EIO", one.when, inch});
        fs::permissions(inch, all);
        EXPECT_EQ(run.status, 11) << run.out << run.err;
        EXPECT_TRUE(ends_with(run.out, READ_ERROR)) << run.out;
        EXPECT_EQ(run.err, error_line("cannot read the directory", inch, one.reason));
        // The disks before it are in; nothing of \INCH and no temporary file.
        EXPECT_TRUE(host_is_regular(target_ + "/DESIGN/LT.EXE"));
        EXPECT_FALSE(fs::exists(target_ + "/DESIGN/DOORS.PGR"));
        EXPECT_FALSE(temporary_file_in(target_));
    }
}

TEST_F(FaultTable, AHardDiskDirectoryThatCannotBeListedForPermissionHoldsNothingForTheWalk) {
    if (!fresh_target_for("C:\\LOCKED unreadable", Runner::NOBODY)) return;
    // An installation the walk would offer for update, were it read.
    std::string locked = target_ + "/LOCKED";
    ASSERT_TRUE(write_file(locked + "/DESIGN.PAR", "x"));
    ASSERT_TRUE(write_file(locked + "/LT.EXE", "x"));
    fs::permissions(locked, fs::perms::none);
    CapturedRun run = install(NEW_INSTALL_KEYS, Runner::NOBODY);
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(ends_with(run.out, FINISHED)) << run.out;
    EXPECT_EQ(run.out.find("\\LOCKED directory"), std::string::npos);
    EXPECT_TRUE(host_is_regular(target_ + "/DESIGN/LT.EXE"));
    EXPECT_EQ(read_file(locked + "/LT.EXE"), "x");
}

TEST_F(FaultTable, AHardDiskDirectoryWhoseReadFailsStopsTheRunBeforeAnythingIsWritten) {
    // An existing installation with the user's own files; the walk's read
    // of a directory on the way to it, or of it, fails.
    struct Case {
        const char* what;
        const char* directory;  // below the target, "" for its root
        const char* when;
    };
    const Case cases[] = {
        {"the read of C:\\ failing", "", "1"},
        {"the read of C:\\DESIGN failing", "/DESIGN", "1"},
        {"the read of C:\\DESIGN failing part way", "/DESIGN", "2"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        if (!fresh_target_for(one.what, Runner::INJECTED)) continue;
        ASSERT_TRUE(write_file(target_ + "/DESIGN/DESIGN.PAR", "the user's parameters"));
        ASSERT_TRUE(write_file(target_ + "/DESIGN/LSYSTEM.DAT", "the user's system"));
        ASSERT_TRUE(write_file(target_ + "/DESIGN/DOORS.PGR", "the user's doors"));
        // Files enough that the read of C:\DESIGN comes in two parts.
        for (int k = 0; k < 400; ++k)
            ASSERT_TRUE(write_file(target_ + "/DESIGN/JOB" + std::to_string(k) + ".JOB", "job"));
        std::string failing = target_ + one.directory;
        CapturedRun run =
            install(NEW_INSTALL_KEYS, Runner::INJECTED, failing_read(failing, one.when));
        EXPECT_EQ(run.status, 11) << run.out << run.err;
        EXPECT_TRUE(ends_with(run.out, READ_ERROR)) << run.out;
        EXPECT_EQ(run.out.find("subdirectory will be created"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, error_line("cannot read the directory", failing, "Input/output error"));
        EXPECT_EQ(read_file(target_ + "/DESIGN/DESIGN.PAR"), "the user's parameters");
        EXPECT_EQ(read_file(target_ + "/DESIGN/LSYSTEM.DAT"), "the user's system");
        EXPECT_EQ(read_file(target_ + "/DESIGN/DOORS.PGR"), "the user's doors");
        EXPECT_FALSE(fs::exists(target_ + "/DESIGN.BAT"));
        EXPECT_FALSE(fs::exists(target_ + "/MOUSE.COM"));
    }
}

TEST_F(FaultTable, DiskOneThatCannotBeReadNamesTheReasonOfTheMissingDiskList) {
    struct Case {
        const char* what;
        const char* calls;
        const char* when;
    };
    const Case cases[] = {
        {"the read of disk 1 failing", "getdents64", "1"},
        // The first open on disk 1 is its directory's, the next DISKLIST's.
        {"the open of DISKLIST failing", "openat", "2"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        if (!fresh_target_for(one.what, Runner::INJECTED)) continue;
        const std::string& disk1 = disks_.disks[0];
        CapturedRun run =
            install(NEW_INSTALL_KEYS, Runner::INJECTED, {one.calls, "EIO", one.when, disk1});
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  error_line("A:DISKLIST (in A:\\)", disk1 + "/DISKLIST", "Input/output error"));
    }
}

TEST_F(FaultTable, AFailedStepOfACopyLeavesNoTemporaryFile) {
    struct Case {
        const char* what;
        Injection injection;
        int status;
        const char* message;
    };
    std::string design = target_ + "/DESIGN";
    const char CLOSE_ERROR[] = "\n\aError closing temporary file (DISK MAYBE FULL)\n\n";
    const Case cases[] = {
        {"a failed flush", {"fsync", "EIO", "1", design + "/TEMP.$$$"}, 12, CLOSE_ERROR},
        {"a failed close", {"close", "EIO", "1", design + "/TEMP.$$$"}, 12, CLOSE_ERROR},
        {"a failed rename",
         {"renameat,renameat2", "EIO", "1", design},
         13,
         "\n\aError renaming temporary file\n\n"},
        {"a failed flush of the directory", {"fsync", "EIO", "1", design}, 12, CLOSE_ERROR},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        if (!fresh_target_for(one.what, Runner::INJECTED)) continue;
        CapturedRun run = install(NEW_INSTALL_KEYS, Runner::INJECTED, one.injection);
        EXPECT_EQ(run.status, one.status) << run.out << run.err;
        EXPECT_TRUE(ends_with(run.out, one.message)) << run.out;
        EXPECT_NE(run.err.find(": Input/output error\n"), std::string::npos) << run.err;
        EXPECT_FALSE(temporary_file_in(target_));
    }
}

TEST_F(FaultTable, ADiskThatHidesEntriesSaysSoOnceForTheDisk) {
    build_distribution();
    // Names that are no DOS names, and one name in three letter cases (of
    // which the first in byte order is taken).
    const std::string& disk2 = disks_.disks[1];
    ASSERT_TRUE(write_file(disk2 + "/Long name.txt", "long"));
    for (const char* name : {"abc.mgr", "Abc.Mgr", "ABC.MGR"})
        ASSERT_TRUE(write_file(disk2 + "/" + name, name));
    std::string inch = disk_with("INCH") + "/INCH";
    ASSERT_TRUE(write_file(inch + "/\033]2;PWNED\a.txt", "title"));
    std::string objects = disks_.disks[3] + "/3DOBJECT";
    for (int k = 0; k < 12; ++k)
        ASSERT_TRUE(write_file(objects + "/a long name " + std::to_string(k + 10), "x"));
    CapturedRun run = install(NEW_INSTALL_KEYS);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(ends_with(run.out, FINISHED));
    EXPECT_EQ(target("DESIGN/ABC.MGR"), "ABC.MGR");
    const std::string left_out = "left out (no DOS name, or one name in several letter cases): ";
    std::string first_lines =
        error_line("disk of drive A", disk2,
                   "3 entries " + left_out + "\"Long name.txt\", \"Abc.Mgr\", \"abc.mgr\"") +
        error_line("disk of drive A", disk_with("INCH"),
                   "1 entry " + left_out + "\"INCH/\\033]2;PWNED\\007.txt\"");
    ASSERT_EQ(run.err.substr(0, first_lines.size()), first_lines);
    // Of many, a few are named (in the disk's order) and the rest counted.
    std::string last = run.err.substr(first_lines.size());
    std::string start =
        "quorvel-install: disk of drive A: " + disks_.disks[3] + ": 12 entries " + left_out;
    EXPECT_EQ(last.substr(0, start.size()), start) << last;
    EXPECT_TRUE(ends_with(last, " and 4 more\n")) << last;
    size_t named = 0;
    for (size_t at = last.find("\"3DOBJECT/a long name "); at != std::string::npos;
         at = last.find("\"3DOBJECT/a long name ", at + 1))
        ++named;
    EXPECT_EQ(named, 8u) << last;
}

}  // namespace
