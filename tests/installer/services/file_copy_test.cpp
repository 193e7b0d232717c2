// The safe file copy and the copy of a disk's directory: contents, times,
// paths, the control files, only_new, and every failure with what it
// leaves behind.
#include "installer/services/file_copy.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/clib/dos_calls.h"
#include "tests/installer/services/drive_fixture.h"

namespace {

using dos::FaultyDos;
using services_test::DriveTest;

// Bytes that differ from place to place, so that a misplaced chunk shows.
std::string pattern_bytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned value = seed;
    for (size_t i = 0; i < size; ++i) {
        value = value * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(value >> 16);
    }
    return bytes;
}

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

class FileCopyTest : public DriveTest {
  protected:
    void SetUp() override {
        DriveTest::SetUp();
        put_host_dir(hard() + "/DESIGN/LIBRARY");
        forget_listings();
    }
    std::string target(const std::string& name) const { return hard() + "/DESIGN/" + name; }
    // A source on A: with a known time.
    void source(const std::string& name, const std::string& bytes) {
        put_host_file(dist() + "/" + name, bytes);
        put_host_mtime(dist() + "/" + name, 733000000, 123456789);
        forget_listings();
    }
};

TEST_F(FileCopyTest, CopiesEveryChunkAndKeepsTheTimeExactly) {
    // Three whole chunks and a piece of a fourth.
    const std::string bytes = pattern_bytes(3 * COPY_CHUNK + 4321, 7);
    source("BIG.DAT", bytes);
    copy_file("A:BIG.DAT", "\\DESIGN");
    EXPECT_EQ(read_file(target("BIG.DAT")), bytes);
    EXPECT_TRUE(same_time(host_mtime(target("BIG.DAT")), host_mtime(dist() + "/BIG.DAT")));
    EXPECT_EQ(host_mtime(target("BIG.DAT")).tv_nsec, 123456789);
    EXPECT_FALSE(host_exists(target("TEMP.$$$")));
    EXPECT_EQ(console.transcript(), "\ncopying A:BIG.DAT to \\DESIGN");
}

TEST_F(FileCopyTest, AnEmptySourceGivesAnEmptyTargetWithItsTime) {
    source("EMPTY.DAT", "");
    copy_file("A:EMPTY.DAT", "\\DESIGN");
    ASSERT_TRUE(host_exists(target("EMPTY.DAT")));
    EXPECT_EQ(read_file(target("EMPTY.DAT")), "");
    EXPECT_TRUE(same_time(host_mtime(target("EMPTY.DAT")), host_mtime(dist() + "/EMPTY.DAT")));
}

TEST_F(FileCopyTest, TargetDirectoryForms) {
    struct Case {
        const char* source;
        const char* target_dir;
        const char* current_dir;  // of the hard disk
        const char* lands_at;     // below the host root of C:
    };
    const Case cases[] = {
        {"A:X.PGR", "\\DESIGN", "\\", "DESIGN/X.PGR"},
        {"A:X.PGR", "\\DESIGN\\", "\\", "DESIGN/X.PGR"},
        {"A:X.PGR", "LIBRARY\\", "\\DESIGN", "DESIGN/LIBRARY/X.PGR"},
        {"A:X.PGR", "LIBRARY", "\\DESIGN", "DESIGN/LIBRARY/X.PGR"},
        {"A:X.PGR", "", "\\DESIGN", "DESIGN/X.PGR"},
        {"A:X.PGR", "\\", "\\DESIGN", "X.PGR"},
        {"A:\\INCH\\X.PGR", "\\DESIGN", "\\", "DESIGN/X.PGR"},
        {"X.PGR", "LIBRARY\\", "\\DESIGN", "DESIGN/LIBRARY/X.PGR"},  // from the current directory
    };
    put_host_file(dist() + "/X.PGR", "root graphics");
    put_host_file(dist() + "/INCH/X.PGR", "inch graphics");
    put_host_file(hard() + "/DESIGN/X.PGR", "root graphics");
    for (const Case& c : cases) {
        remove_host_tree(hard() + "/" + c.lands_at);
        forget_listings();
        ASSERT_EQ(dos_chdir(c.current_dir), 0) << c.current_dir;
        console.clear_transcript();
        copy_file(c.source, c.target_dir);
        EXPECT_TRUE(host_exists(hard() + "/" + c.lands_at)) << c.source << " " << c.target_dir;
        EXPECT_EQ(console.transcript(),
                  std::string("\ncopying ") + c.source + " to " + c.target_dir);
        EXPECT_FALSE(host_exists(hard() + "/DESIGN/LIBRARY/TEMP.$$$"));
        EXPECT_FALSE(host_exists(hard() + "/DESIGN/TEMP.$$$"));
        EXPECT_FALSE(host_exists(hard() + "/TEMP.$$$"));
        ASSERT_EQ(dos_chdir("\\"), 0);
    }
    EXPECT_EQ(read_file(hard() + "/DESIGN/X.PGR"), "inch graphics");
}

TEST_F(FileCopyTest, ReplacesAnOldFileAndReusesALeftoverTemporaryFile) {
    put_host_file(target("LT.EXE"), pattern_bytes(90000, 1));
    put_host_file(target("TEMP.$$$"), pattern_bytes(70000, 2));  // left by a broken copy
    const std::string bytes = pattern_bytes(1000, 3);
    source("LT.EXE", bytes);
    copy_file("A:LT.EXE", "\\DESIGN");
    EXPECT_EQ(read_file(target("LT.EXE")), bytes);
    EXPECT_FALSE(host_exists(target("TEMP.$$$")));
}

TEST_F(FileCopyTest, TheCopyIsAnOrdinaryWritableFile) {
    source("RO.DAT", "read-only on the disk");
    ASSERT_EQ(chmod((dist() + "/RO.DAT").c_str(), 0444), 0);
    copy_file("A:RO.DAT", "\\DESIGN");
    struct stat info {};
    ASSERT_EQ(stat(target("RO.DAT").c_str(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IWUSR);
    // ... so that the next installation can replace it (the disk's own copy
    // is made writable again only to put the new bytes on it).
    ASSERT_EQ(chmod((dist() + "/RO.DAT").c_str(), 0644), 0);
    source("RO.DAT", "new");
    copy_file("A:RO.DAT", "\\DESIGN");
    EXPECT_EQ(read_file(target("RO.DAT")), "new");
}

// The failure table: each step of the copy failed in the layer.
struct FailureCase {
    const char* what;
    FaultyDos::Call call;
    int nth;
    long result;
    int status;
    const char* message;
    bool temp_left;  // TEMP.$$$ holds the new contents afterwards
};

const char OPEN_MESSAGE[] = "\n\aERROR! Unable to Open file A:LT.EXE \n\n";
const char CREATE_MESSAGE[] = "\n\aERROR! Unable to Create temporary file\n\n";
const char READ_MESSAGE[] = "\n\aError reading from file (DISK MAY BE BAD)\n\n";
const char WRITE_MESSAGE[] = "\n\aError writing to file (DISK MAYBE FULL)\n\n";
const char CLOSE_MESSAGE[] = "\n\aError closing temporary file (DISK MAYBE FULL)\n\n";
const char RENAME_MESSAGE[] = "\n\aError renaming temporary file\n\n";

TEST_F(FileCopyTest, FailureTable) {
    const FailureCase cases[] = {
        {"open", FaultyDos::OPEN, 1, dos::ERR_FILE_NOT_FOUND, 9, OPEN_MESSAGE, false},
        {"create", FaultyDos::CREATE, 1, dos::ERR_ACCESS_DENIED, 10, CREATE_MESSAGE, false},
        {"first read", FaultyDos::READ, 1, dos::ERR_READ_FAULT, 11, READ_MESSAGE, false},
        {"third read", FaultyDos::READ, 3, dos::ERR_READ_FAULT, 11, READ_MESSAGE, false},
        {"first write", FaultyDos::WRITE, 1, dos::ERR_DISK_FULL, 11, WRITE_MESSAGE, false},
        {"second write", FaultyDos::WRITE, 2, dos::ERR_WRITE_FAULT, 11, WRITE_MESSAGE, false},
        {"short write", FaultyDos::WRITE, 2, 1000, 11, WRITE_MESSAGE, false},
        {"write of nothing", FaultyDos::WRITE, 1, 0, 11, WRITE_MESSAGE, false},
        {"file time", FaultyDos::SET_FILE_TIME, 1, dos::ERR_ACCESS_DENIED, 11, WRITE_MESSAGE,
         false},
        {"commit", FaultyDos::COMMIT, 1, dos::ERR_DISK_FULL, 12, CLOSE_MESSAGE, true},
        // The source is closed first; the second close is the temporary file's.
        {"close", FaultyDos::CLOSE, 2, dos::ERR_DISK_FULL, 12, CLOSE_MESSAGE, true},
        {"rename", FaultyDos::RENAME, 1, dos::ERR_ACCESS_DENIED, 13, RENAME_MESSAGE, true},
    };
    const std::string old_bytes = pattern_bytes(50000, 11);
    const std::string new_bytes = pattern_bytes(2 * COPY_CHUNK + 10, 12);
    for (const FailureCase& c : cases) {
        put_host_file(target("LT.EXE"), old_bytes);
        remove_host_tree(target("TEMP.$$$"));
        source("LT.EXE", new_bytes);
        drives().set_verify(true);
        FaultyDos& layer = faults();
        layer.clear();
        layer.fail(c.call, c.nth, c.result);
        console.clear_transcript();

        EXPECT_EQ(exit_status_of([] { copy_file("A:LT.EXE", "\\DESIGN"); }), c.status) << c.what;
        EXPECT_EQ(console.transcript(), std::string("\ncopying A:LT.EXE to \\DESIGN") + c.message)
            << c.what;
        // The old file stays whole under its name whatever failed.
        EXPECT_EQ(read_file(target("LT.EXE")), old_bytes) << c.what;
        EXPECT_EQ(host_exists(target("TEMP.$$$")), c.temp_left) << c.what;
        if (c.temp_left) {
            EXPECT_EQ(read_file(target("TEMP.$$$")), new_bytes) << c.what;
        }
    }
}

TEST_F(FileCopyTest, FailuresLeaveNoHandleOpen) {
    // Far more failed copies than the layer has handles.
    source("LT.EXE", pattern_bytes(100, 4));
    FaultyDos& layer = faults();
    const FaultyDos::Call steps[] = {FaultyDos::CREATE, FaultyDos::READ, FaultyDos::WRITE,
                                     FaultyDos::SET_FILE_TIME, FaultyDos::RENAME};
    for (int round = 0; round < 30; ++round)
        for (FaultyDos::Call step : steps) {
            layer.clear();
            layer.fail(step, 1, dos::ERR_ACCESS_DENIED);
            ASSERT_GT(exit_status_of([] { copy_file("A:LT.EXE", "\\DESIGN"); }), 0);
        }
    layer.clear();
    copy_file("A:LT.EXE", "\\DESIGN");
    EXPECT_EQ(read_file(target("LT.EXE")), pattern_bytes(100, 4));
}

TEST_F(FileCopyTest, TheTemporaryFileReachesStorageBeforeItsRenameOnlyWithVerify) {
    source("LT.EXE", "contents");
    FaultyDos& layer = faults();
    drives().set_verify(false);
    copy_file("A:LT.EXE", "\\DESIGN");
    EXPECT_EQ(layer.calls(FaultyDos::COMMIT), 0);

    drives().set_verify(true);
    layer.clear();
    copy_file("A:LT.EXE", "\\DESIGN");
    EXPECT_EQ(layer.calls(FaultyDos::COMMIT), 1);
    EXPECT_EQ(layer.calls(FaultyDos::RENAME), 1);
    EXPECT_EQ(layer.calls(FaultyDos::OPEN), 1);
    EXPECT_EQ(layer.calls(FaultyDos::CREATE), 1);
}

// A layer whose file-time query fails: the time cannot be kept, so the
// copy stops before it writes anything.
class NoTimeDos : public dos::ForwardingDos {
  public:
    using dos::ForwardingDos::ForwardingDos;
    int get_file_time(int, dos::FileTime*) override { return dos::ERR_ACCESS_DENIED; }
};

TEST_F(FileCopyTest, ASourceWithoutATimeIsNotCopied) {
    put_host_file(target("LT.EXE"), "old");
    source("LT.EXE", "new");
    NoTimeDos layer(&drives());
    use_layer(&layer);
    EXPECT_EQ(exit_status_of([] { copy_file("A:LT.EXE", "\\DESIGN"); }), 11);
    EXPECT_EQ(console.transcript(), std::string("\ncopying A:LT.EXE to \\DESIGN") + READ_MESSAGE);
    EXPECT_EQ(read_file(target("LT.EXE")), "old");
    EXPECT_FALSE(host_exists(target("TEMP.$$$")));
}

TEST_F(FileCopyTest, MissingTargetDirectoryCannotTakeTheTemporaryFile) {
    source("LT.EXE", "x");
    EXPECT_EQ(exit_status_of([] { copy_file("A:LT.EXE", "\\NODIR"); }), 10);
    EXPECT_EQ(console.transcript(), std::string("\ncopying A:LT.EXE to \\NODIR") + CREATE_MESSAGE);
}

TEST_F(FileCopyTest, ATargetPathTooLongForDosIsRefusedWhole) {
    // Eight levels of 8-character names: 72 characters, so the directory
    // is a DOS path but the file's path in it is not. A path cut short
    // would make "TEMP.$" or "LONGNA" in the deepest directory.
    std::string dos_dir;
    std::string host_dir = hard();
    for (char level = 'A'; level < 'A' + 8; ++level) {
        dos_dir += "\\" + std::string(8, level);
        host_dir += "/" + std::string(8, level);
    }
    put_host_dir(host_dir);
    source("LONGNAME.EXE", "x");
    EXPECT_EQ(exit_status_of([&] { copy_file("A:LONGNAME.EXE", dos_dir.c_str()); }), 10);
    EXPECT_TRUE(std::filesystem::is_empty(host_dir));
}

// Runs code in a forked child and returns its exit status (or 200 + the
// signal that ended it).
int in_child(const std::function<int()>& code) {
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) _exit(code());
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return 200 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// The status the copy ended with, or 99 when it returned, or 98 when the
// target or the temporary file is not as a failed copy must leave them.
int copy_expecting_failure(const std::string& old_target, const std::string& temp,
                           const std::string& old_bytes) {
    int status = exit_status_of([] { copy_file("A:BIG.DAT", "\\DESIGN"); });
    if (status < 0) return 99;
    if (read_file(old_target) != old_bytes) return 98;
    if (host_exists(temp)) return 97;
    return status;
}

TEST_F(FileCopyTest, AWriteRefusedByTheFileSizeLimit) {
    const std::string old_bytes = pattern_bytes(5000, 21);
    put_host_file(target("BIG.DAT"), old_bytes);
    source("BIG.DAT", pattern_bytes(300000, 22));
    int status = in_child([&] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100000, 100000};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 96;
        return copy_expecting_failure(target("BIG.DAT"), target("TEMP.$$$"), old_bytes);
    });
    EXPECT_EQ(status, 11);
}

TEST_F(FileCopyTest, AWriteRefusedByAFullFileSystem) {
    const std::string old_bytes = pattern_bytes(5000, 31);
    put_host_file(target("BIG.DAT"), old_bytes);
    source("BIG.DAT", pattern_bytes(400000, 32));
    const std::string mount_point = hard() + "/DESIGN";
    int status = in_child([&] {
        // A private mount of a small file system over the target directory,
        // gone with the child.
        if (unshare(CLONE_NEWNS) != 0) return 95;
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 95;
        if (mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=256k") != 0) return 95;
        put_host_file(target("BIG.DAT"), old_bytes);
        forget_listings();
        return copy_expecting_failure(target("BIG.DAT"), target("TEMP.$$$"), old_bytes);
    });
    if (status == 95) GTEST_SKIP() << "no private small file system on this machine";
    EXPECT_EQ(status, 11);
}

// A layer that kills the process at its nth write: a copy cut off at any
// point, as by a power failure or a kill.
class KillingDos : public dos::ForwardingDos {
  public:
    KillingDos(dos::DosApi* inner, int nth) : dos::ForwardingDos(inner), nth_(nth) {}
    long write(int handle, const void* buffer, unsigned long count) override {
        if (++writes_ == nth_) raise(SIGKILL);
        return dos::ForwardingDos::write(handle, buffer, count);
    }

  private:
    int nth_;
    int writes_ = 0;
};

TEST_F(FileCopyTest, ACopyKilledHalfWayLeavesTheOldFileWholeAndTheNextCopyReusesItsLeftover) {
    const std::string old_bytes = pattern_bytes(40000, 41);
    const std::string new_bytes = pattern_bytes(5 * COPY_CHUNK, 42);
    put_host_file(target("LT.EXE"), old_bytes);
    source("LT.EXE", new_bytes);
    int status = in_child([&] {
        KillingDos layer(&drives(), 3);
        use_layer(&layer);
        copy_file("A:LT.EXE", "\\DESIGN");
        return 0;
    });
    EXPECT_EQ(status, 200 + SIGKILL);
    EXPECT_EQ(read_file(target("LT.EXE")), old_bytes);
    ASSERT_TRUE(host_exists(target("TEMP.$$$")));
    EXPECT_EQ(read_file(target("TEMP.$$$")), new_bytes.substr(0, 2 * COPY_CHUNK));

    forget_listings();
    copy_file("A:LT.EXE", "\\DESIGN");
    EXPECT_EQ(read_file(target("LT.EXE")), new_bytes);
    EXPECT_FALSE(host_exists(target("TEMP.$$$")));
}

class DiskFilesTest : public FileCopyTest {
  protected:
    void SetUp() override {
        FileCopyTest::SetUp();
        put_host_file(dist() + "/LT.EXE", "program");
        put_host_file(dist() + "/LT.DAT", "settings");
        put_host_file(dist() + "/DISKLIST", "ALL.PAR\r\n");
        put_host_file(dist() + "/EURO.)))", "euro marker");
        put_host_file(dist() + "/FRAME.)))", "frame marker");
        put_host_file(dist() + "/SUB/INNER.DAT", "never copied");
        put_host_file(dist() + "/RO.DAT", "read-only");
        chmod((dist() + "/RO.DAT").c_str(), 0444);
        forget_listings();
    }
    std::vector<std::string> target_names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(hard() + "/DESIGN"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(DiskFilesTest, CopiesTheFilesButNotTheControlFilesOrSubdirectories) {
    EXPECT_EQ(copy_disk_files("*.*", "\\DESIGN", 0), 3);
    EXPECT_EQ(target_names(), (std::vector<std::string>{"LIBRARY", "LT.DAT", "LT.EXE", "RO.DAT"}));
    EXPECT_EQ(read_file(target("LT.EXE")), "program");
    EXPECT_EQ(console.transcript().find("DISKLIST"), std::string::npos);
    EXPECT_EQ(console.transcript().find(")))"), std::string::npos);
    EXPECT_EQ(console.transcript().find("SUB"), std::string::npos);
}

TEST_F(DiskFilesTest, OnlyNewLeavesFilesTheTargetHasButCountsThem) {
    put_host_file(target("LT.DAT"), "the user's settings");
    put_host_mtime(target("LT.DAT"), 800000000, 5);
    forget_listings();
    EXPECT_EQ(copy_disk_files("*.*", "\\DESIGN", 1), 3);
    EXPECT_EQ(read_file(target("LT.DAT")), "the user's settings");
    EXPECT_TRUE(same_time(host_mtime(target("LT.DAT")), timespec{800000000, 5}));
    EXPECT_EQ(read_file(target("LT.EXE")), "program");
    EXPECT_EQ(console.transcript().find("LT.DAT"), std::string::npos);
    EXPECT_NE(console.transcript().find("\ncopying A:LT.EXE to \\DESIGN"), std::string::npos);
}

TEST_F(DiskFilesTest, WithoutOnlyNewEveryFileIsReplaced) {
    put_host_file(target("LT.DAT"), "the user's settings");
    forget_listings();
    EXPECT_EQ(copy_disk_files("*.*", "\\DESIGN", 0), 3);
    EXPECT_EQ(read_file(target("LT.DAT")), "settings");
}

TEST_F(DiskFilesTest, CopiesFromTheCurrentDirectoryOfTheSourceDrive) {
    put_host_file(dist() + "/INCH/G1.GR", "inch");
    forget_listings();
    ASSERT_EQ(dos_chdir("A:\\INCH"), 0);
    EXPECT_EQ(copy_disk_files("*.*", "\\DESIGN", 0), 1);
    EXPECT_EQ(read_file(target("G1.GR")), "inch");
    EXPECT_FALSE(host_exists(target("LT.EXE")));
}

TEST_F(DiskFilesTest, AnEmptyDirectoryCopiesNothing) {
    put_host_dir(dist() + "/EMPTY");
    forget_listings();
    ASSERT_EQ(dos_chdir("A:\\EMPTY"), 0);
    EXPECT_EQ(copy_disk_files("*.*", "\\DESIGN", 0), 0);
    EXPECT_EQ(console.transcript(), "");
}

}  // namespace
