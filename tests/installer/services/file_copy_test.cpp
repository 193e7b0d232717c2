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
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/clib/dos_calls.h"
#include "tests/installer/services/drive_fixture.h"
#include "tests/support/program_exit.h"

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
};

const char OPEN_MESSAGE[] = "\n\aERROR! Unable to Open file A:LT.EXE \n\n";
const char CREATE_MESSAGE[] = "\n\aERROR! Unable to Create temporary file\n\n";
const char READ_MESSAGE[] = "\n\aError reading from file (DISK MAY BE BAD)\n\n";
const char WRITE_MESSAGE[] = "\n\aError writing to file (DISK MAYBE FULL)\n\n";
const char CLOSE_MESSAGE[] = "\n\aError closing temporary file (DISK MAYBE FULL)\n\n";
const char RENAME_MESSAGE[] = "\n\aError renaming temporary file\n\n";

TEST_F(FileCopyTest, FailureTable) {
    const FailureCase cases[] = {
        {"open", FaultyDos::OPEN, 1, dos::ERR_FILE_NOT_FOUND, 9, OPEN_MESSAGE},
        {"create", FaultyDos::CREATE, 1, dos::ERR_ACCESS_DENIED, 10, CREATE_MESSAGE},
        {"first read", FaultyDos::READ, 1, dos::ERR_READ_FAULT, 11, READ_MESSAGE},
        {"third read", FaultyDos::READ, 3, dos::ERR_READ_FAULT, 11, READ_MESSAGE},
        {"first write", FaultyDos::WRITE, 1, dos::ERR_DISK_FULL, 11, WRITE_MESSAGE},
        {"second write", FaultyDos::WRITE, 2, dos::ERR_WRITE_FAULT, 11, WRITE_MESSAGE},
        {"short write", FaultyDos::WRITE, 2, 1000, 11, WRITE_MESSAGE},
        {"write of nothing", FaultyDos::WRITE, 1, 0, 11, WRITE_MESSAGE},
        {"file time", FaultyDos::SET_FILE_TIME, 1, dos::ERR_ACCESS_DENIED, 11, WRITE_MESSAGE},
        {"commit", FaultyDos::COMMIT, 1, dos::ERR_DISK_FULL, 12, CLOSE_MESSAGE},
        // The source is closed first; the second close is the temporary file's.
        {"close", FaultyDos::CLOSE, 2, dos::ERR_DISK_FULL, 12, CLOSE_MESSAGE},
        {"rename", FaultyDos::RENAME, 1, dos::ERR_ACCESS_DENIED, 13, RENAME_MESSAGE},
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
        // A failed step removes the temporary file, also after it was
        // written whole (a failed flush, close or rename).
        EXPECT_FALSE(host_exists(target("TEMP.$$$"))) << c.what;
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
    int status = exit_status_in_child([&] {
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
    int status = exit_status_in_child([&] {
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
    int status = exit_status_in_child([&] {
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

// A layer that changes the source on the host just before the copy's nth
// read, as another program writing the file at the same time would.
class ChangingSourceDos : public dos::ForwardingDos {
  public:
    ChangingSourceDos(dos::DosApi* inner, int nth, std::function<void()> change)
        : dos::ForwardingDos(inner), nth_(nth), change_(std::move(change)) {}
    long read(int handle, void* buffer, unsigned long count) override {
        if (++reads_ == nth_) change_();
        return dos::ForwardingDos::read(handle, buffer, count);
    }

  private:
    int nth_;
    std::function<void()> change_;
    int reads_ = 0;
};

TEST_F(FileCopyTest, ASourceThatChangesSizeWhileCopiedIsAReadError) {
    // Two whole chunks and 10 bytes: three reads.
    const long size = 2 * COPY_CHUNK + 10;
    struct Case {
        const char* what;
        int before_read;
        long new_size;  // the source is cut to it, or grown to it
    };
    const Case cases[] = {
        {"cut to half a chunk before the first read", 1, COPY_CHUNK / 2},
        {"emptied before the first read", 1, 0},
        {"cut after the first chunk", 2, COPY_CHUNK},
        {"cut inside the last piece", 3, 2 * COPY_CHUNK + 4},
        {"grown during the copy", 2, size + 100},
        {"grown by one byte before the last read", 3, size + 1},
    };
    const std::string old_bytes = pattern_bytes(7000, 51);
    const std::string new_bytes = pattern_bytes(static_cast<size_t>(size), 52);
    for (const Case& c : cases) {
        put_host_file(target("LT.EXE"), old_bytes);
        source("LT.EXE", new_bytes);
        const std::string host_source = dist() + "/LT.EXE";
        ChangingSourceDos layer(&drives(), c.before_read, [&] {
            if (c.new_size < size) {
                ASSERT_EQ(truncate(host_source.c_str(), c.new_size), 0);
            } else {
                std::ofstream out(host_source, std::ios::binary | std::ios::app);
                out << std::string(static_cast<size_t>(c.new_size - size), 'x');
            }
        });
        use_layer(&layer);
        console.clear_transcript();
        EXPECT_EQ(exit_status_of([] { copy_file("A:LT.EXE", "\\DESIGN"); }), 11) << c.what;
        EXPECT_EQ(console.transcript(),
                  std::string("\ncopying A:LT.EXE to \\DESIGN") + READ_MESSAGE)
            << c.what;
        EXPECT_EQ(read_file(target("LT.EXE")), old_bytes) << c.what;
        EXPECT_FALSE(host_exists(target("TEMP.$$$"))) << c.what;
    }
}

TEST_F(FileCopyTest, ReadsThatEndEarlyFailButShortReadsOfTheWholeFileDoNot) {
    const std::string old_bytes = pattern_bytes(3000, 61);
    const std::string new_bytes = pattern_bytes(2 * COPY_CHUNK + 10, 62);
    struct Case {
        const char* what;
        int nth;
        long result;
        bool repeat;
        int status;  // RETURNED: the copy returned
    };
    const Case cases[] = {
        {"the second read says the file ended", 2, 0, false, 11},
        {"the last read says the file ended", 3, 0, false, 11},
        {"every read gives 1000 bytes", 1, 1000, true, RETURNED},
        {"one short read in the middle", 2, 17, false, RETURNED},
    };
    for (const Case& c : cases) {
        put_host_file(target("LT.EXE"), old_bytes);
        source("LT.EXE", new_bytes);
        FaultyDos& layer = faults();
        layer.clear();
        layer.fail(FaultyDos::READ, c.nth, c.result, c.repeat);
        EXPECT_EQ(exit_status_of([] { copy_file("A:LT.EXE", "\\DESIGN"); }), c.status) << c.what;
        EXPECT_EQ(read_file(target("LT.EXE")), c.status == RETURNED ? new_bytes : old_bytes)
            << c.what;
        EXPECT_FALSE(host_exists(target("TEMP.$$$"))) << c.what;
    }
}

// A layer that notes every directory flush and fails the nth one (and
// every later one).
class FlushNotingDos : public dos::ForwardingDos {
  public:
    using dos::ForwardingDos::ForwardingDos;
    int commit_dir(const char* path) override {
        flushed.emplace_back(path);
        if (fail_from > 0 && static_cast<int>(flushed.size()) >= fail_from)
            return dos::ERR_WRITE_FAULT;
        return dos::ForwardingDos::commit_dir(path);
    }
    std::vector<std::string> flushed;
    int fail_from = 0;
};

using Paths = std::vector<std::string>;

class DirectoryFlushTest : public FileCopyTest {
  protected:
    void SetUp() override {
        FileCopyTest::SetUp();
        for (const char* name : {"A.DAT", "B.DAT", "C.DAT"}) {
            put_host_file(dist() + "/SET/" + name, std::string("new ") + name);
            put_host_file(target(name), std::string("old ") + name);
        }
        forget_listings();
        ASSERT_EQ(dos_chdir("A:\\SET"), 0);
    }
    // The flushes of one run, with the verify flag as given.
    Paths flushes_of(bool verify, const std::function<void()>& run) {
        FlushNotingDos layer(&drives());
        use_layer(&layer);
        drives().set_verify(verify);
        run();
        use_layer(&drives());
        return layer.flushed;
    }
};

TEST_F(DirectoryFlushTest, WithVerifyADirectoryIsFlushedOnceAfterTheFilesRenamedIntoIt) {
    EXPECT_EQ(flushes_of(true, [] { copy_disk_files("*.*", "\\DESIGN", 0); }), Paths{"\\DESIGN"});
    EXPECT_EQ(read_file(target("B.DAT")), "new B.DAT");
    EXPECT_EQ(flushes_of(true, [] { copy_file("A:A.DAT", "\\DESIGN\\LIBRARY"); }),
              Paths{"\\DESIGN\\LIBRARY"});
    EXPECT_EQ(read_file(target("LIBRARY/A.DAT")), "new A.DAT");
    // Nothing renamed, nothing flushed.
    EXPECT_EQ(flushes_of(true, [] { copy_disk_files("*.*", "\\DESIGN", 1); }), Paths{});
    EXPECT_EQ(flushes_of(false, [] { copy_disk_files("*.*", "\\DESIGN", 0); }), Paths{});
    EXPECT_EQ(flushes_of(false, [] { copy_file("A:A.DAT", "\\DESIGN"); }), Paths{});
}

TEST_F(DirectoryFlushTest, AFailedFlushEndsWithStatus12WithTheFilesInPlace) {
    const std::function<void()> runs[] = {
        [] { copy_disk_files("*.*", "\\DESIGN", 0); },
        [] { copy_file("A:B.DAT", "\\DESIGN"); },
    };
    for (const auto& run : runs) {
        FlushNotingDos layer(&drives());
        layer.fail_from = 1;
        use_layer(&layer);
        drives().set_verify(true);
        console.clear_transcript();
        EXPECT_EQ(exit_status_of(run), 12);
        const std::string& out = console.transcript();
        ASSERT_GE(out.size(), sizeof CLOSE_MESSAGE - 1);
        EXPECT_EQ(out.substr(out.size() - (sizeof CLOSE_MESSAGE - 1)), CLOSE_MESSAGE);
        EXPECT_EQ(layer.flushed, Paths{"\\DESIGN"});
        // The renames were done: the new files are whole under their names.
        EXPECT_EQ(read_file(target("B.DAT")), "new B.DAT");
        EXPECT_FALSE(host_exists(target("TEMP.$$$")));
    }
}

TEST_F(DirectoryFlushTest, AfterAnEarlierFailureItsStatusStands) {
    // The second file's read fails; the first one was renamed into the
    // directory before, so its flush comes on the way out, and fails too.
    FaultyDos& faulty = faults();
    faulty.fail(FaultyDos::READ, 2, dos::ERR_READ_FAULT);
    FlushNotingDos layer(&faulty);
    layer.fail_from = 1;
    use_layer(&layer);
    drives().set_verify(true);
    EXPECT_EQ(exit_status_of([] { copy_disk_files("*.*", "\\DESIGN", 0); }), 11);
    EXPECT_EQ(layer.flushed, Paths{"\\DESIGN"});
    const std::string& out = console.transcript();
    EXPECT_EQ(out.substr(out.size() - (sizeof READ_MESSAGE - 1)), READ_MESSAGE);
    EXPECT_EQ(out.find(CLOSE_MESSAGE), std::string::npos);
    EXPECT_EQ(read_file(target("A.DAT")), "new A.DAT");
    EXPECT_EQ(read_file(target("B.DAT")), "old B.DAT");
    EXPECT_EQ(read_file(target("C.DAT")), "old C.DAT");
    EXPECT_FALSE(host_exists(target("TEMP.$$$")));

    // A failure before anything was renamed flushes nothing.
    FlushNotingDos first(&faulty);
    faulty.clear();
    faulty.fail(FaultyDos::READ, 1, dos::ERR_READ_FAULT);
    use_layer(&first);
    EXPECT_EQ(exit_status_of([] { copy_disk_files("*.*", "\\DESIGN", 0); }), 11);
    EXPECT_EQ(first.flushed, Paths{});
}

TEST_F(DirectoryFlushTest, AMadeDirectoryIsFlushedIntoItsParent) {
    struct Case {
        const char* path;
        const char* parent;
    };
    const Case cases[] = {
        {"\\NEW1", "\\"},
        {"C:\\NEW2", "C:\\"},
        {"\\DESIGN\\NEW3", "\\DESIGN"},
        {"C:\\DESIGN\\NEW4\\", "C:\\DESIGN"},
        {"LIBRARY\\NEW5", "LIBRARY"},  // below the current directory of C:
        {"NEW6", ""},
    };
    ASSERT_EQ(dos_chdir("C:\\DESIGN"), 0);
    for (const Case& c : cases) {
        int made = 0;
        EXPECT_EQ(flushes_of(true, [&] { made = make_flushed_directory(c.path); }), Paths{c.parent})
            << c.path;
        EXPECT_EQ(made, 0) << c.path;
    }
    EXPECT_TRUE(std::filesystem::is_directory(hard() + "/NEW1"));
    EXPECT_TRUE(std::filesystem::is_directory(hard() + "/DESIGN/NEW4"));
    EXPECT_TRUE(std::filesystem::is_directory(hard() + "/DESIGN/LIBRARY/NEW5"));
    EXPECT_TRUE(std::filesystem::is_directory(hard() + "/DESIGN/NEW6"));

    // A directory that is there already is not made, and not flushed.
    int made = 0;
    EXPECT_EQ(flushes_of(true, [&] { made = make_flushed_directory("\\NEW1"); }), Paths{});
    EXPECT_LT(made, 0);
    EXPECT_EQ(flushes_of(false, [&] { made = make_flushed_directory("\\NEW7"); }), Paths{});
    EXPECT_EQ(made, 0);

    FlushNotingDos layer(&drives());
    layer.fail_from = 1;
    use_layer(&layer);
    drives().set_verify(true);
    console.clear_transcript();
    EXPECT_EQ(exit_status_of([] { make_flushed_directory("\\NEW8"); }), 12);
    EXPECT_EQ(console.transcript(), CLOSE_MESSAGE);
    EXPECT_TRUE(std::filesystem::is_directory(hard() + "/NEW8"));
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
