// A distribution directory that cannot be read, or whose read fails part
// way, is a read error of the disk (the copy's message, status 11), never
// an empty directory; searches that simply find nothing stay no error.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "datafile/tagged_format.h"
#include "installer/services/disk_actions.h"
#include "installer/services/disk_list.h"
#include "installer/services/file_copy.h"
#include "installer/services/probes.h"
#include "tests/installer/services/drive_fixture.h"
#include "tests/support/program_exit.h"

namespace {

using dos::FaultyDos;
using services_test::DriveTest;

// Installs the graphics disk while a directory search goes wrong and checks that the program ends
// with status 11 and this message, or goes on when the search merely found nothing. The fixture
// builds the disk on A: and an empty \DESIGN on C:. The first test makes a chosen search fail
// through the fault injector; the second takes the read permission from a real directory and runs
// the installation as another user.
const char READ_ERROR[] = "\n\aError reading from file (DISK MAY BE BAD)\n\n";

class DiskReadErrorTest : public DriveTest {
  protected:
    void SetUp() override {
        DriveTest::SetUp();
        std::filesystem::create_directories(hard() + "/DESIGN/LIBRARY");
        host.set_env("COMSPEC", "/bin/command");
        put_host_file(dist() + "/GRAIN1.BIT", "grain");
        put_host_file(dist() + "/INSTALL2.BAT", "ECHO 2");
        put_host_file(dist() + "/INCH/DOOR.GR", "inch door");
        put_host_file(dist() + "/INCH/BASE.PGR", "inch base");
        put_host_file(dist() + "/INCH/library/PD1.DAT", "inch library");
        put_host_file(dist() + "/3DOBJECT/CHAIR.AGH", "chair");
        // The files were put on the host after the base class had mapped the drives, so cached
        // listings are dropped once they are all in place.
        forget_listings();
        is_design_edition = 1;
    }
    int install_graphics_disk() {
        return exit_status_of([] { install_disk_contents(DISK_KIND_GRAPHICS, 1, "\\DESIGN", 0); });
    }
    bool told_read_error() const {
        return console.transcript().find(READ_ERROR) != std::string::npos;
    }
};

TEST_F(DiskReadErrorTest, AFailedSearchOfTheDiskIsItsReadError) {
    // The graphics disk searches its root, \INCH, \INCH\LIBRARY, then the
    // target's *.PGR files, then \3DOBJECT.
    struct Case {
        const char* what;
        FaultyDos::Call call;
        int nth;
        int error;
        int status;  // RETURNED: the disk is installed
    };
    // The error code decides, not the call: the second FIND_FIRST gives status 11 for access
    // denied and for a read fault, yet with file not found the installation goes on.
    const Case cases[] = {
        {"the root cannot be read", FaultyDos::FIND_FIRST, 1, dos::ERR_ACCESS_DENIED, 11},
        {"\\INCH cannot be read", FaultyDos::FIND_FIRST, 2, dos::ERR_ACCESS_DENIED, 11},
        {"the library cannot be read", FaultyDos::FIND_FIRST, 3, dos::ERR_ACCESS_DENIED, 11},
        {"the target's *.PGR search", FaultyDos::FIND_FIRST, 4, dos::ERR_ACCESS_DENIED, 11},
        {"\\3DOBJECT cannot be read", FaultyDos::FIND_FIRST, 5, dos::ERR_ACCESS_DENIED, 11},
        {"a read failing part way", FaultyDos::FIND_NEXT, 1, dos::ERR_ACCESS_DENIED, 11},
        {"a read fault", FaultyDos::FIND_FIRST, 2, dos::ERR_READ_FAULT, 11},
        {"nothing found", FaultyDos::FIND_FIRST, 2, dos::ERR_FILE_NOT_FOUND, RETURNED},
        {"no more files", FaultyDos::FIND_NEXT, 1, dos::ERR_NO_MORE_FILES, RETURNED},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        // An earlier case may have copied part of the disk, and leftover *.PGR files would change
        // what the target's search finds.
        std::filesystem::remove_all(hard() + "/DESIGN");
        std::filesystem::create_directories(hard() + "/DESIGN/LIBRARY");
        forget_listings();
        console.clear_transcript();
        // Drops the fault of the case before, so that only the one armed next can strike.
        faults().clear();
        faults().fail(one.call, one.nth, one.error);
        EXPECT_EQ(install_graphics_disk(), one.status);
        // Holds both ways: the message must come with status 11 and must be absent when the
        // installation returns.
        EXPECT_EQ(told_read_error(), one.status == 11) << console.transcript();
        // Never a temporary file left behind.
        EXPECT_FALSE(host_exists(hard() + "/DESIGN/TEMP.$$$"));
        // A run that ended early may leave another drive or directory current. Drive numbers count
        // from 0 for A:, so 2 is C:, and both drives go back to their roots.
        g_platform->dos->set_current_drive(2);
        g_platform->dos->change_dir("A:\\");
        g_platform->dos->change_dir("C:\\");
    }
    faults().clear();
}

TEST_F(DiskReadErrorTest, AnUnreadableDirectoryOfTheDiskEndsTheInstallation) {
    // Run as nobody (the superuser reads every directory) in a child.
    ASSERT_EQ(chmod(host_root().c_str(), 0755), 0);
    // The other user must be able to write to the target, so that the closed \INCH is the only
    // thing in the way.
    ASSERT_EQ(chmod(hard().c_str(), 0777), 0);
    ASSERT_EQ(chmod((hard() + "/DESIGN").c_str(), 0777), 0);
    ASSERT_EQ(chmod((hard() + "/DESIGN/LIBRARY").c_str(), 0777), 0);
    ASSERT_EQ(chmod((dist() + "/INCH").c_str(), 0), 0);
    int status = exit_status_as_unprivileged([&] {
        int ended = install_graphics_disk();
        // This runs in the child, where a failed expectation would not reach the parent, so the
        // three conditions are folded into an exit status of 0 or 1.
        return ended == 11 && told_read_error() && !host_exists(hard() + "/DESIGN/DOOR.GR") ? 0 : 1;
    });
    // Opened again so that the temporary tree can be read and removed afterwards.
    chmod((dist() + "/INCH").c_str(), 0755);
    EXPECT_EQ(status, 0) << "100: no unprivileged user";
}

// The same for a read of the probed file that fails after its open, at the
// first read or part way: its answer would decide the product's variant and
// so what is written over; the run stops with the read error instead.
TEST_F(DiskReadErrorTest, AProbeWhoseReadFailsStopsTheRun) {
    std::string kind_bytes = std::string("\x01\x00", 2) + std::string(40, '\0');
    put_host_file(hard() + "/DESIGN/ALL.PAR", kind_bytes);
    // A field block: its tag, then a two-byte block of field 0 with a value.
    auto tag = static_cast<uint16_t>(TAG_FIELD_BLOCKS);
    std::string lsystem = {static_cast<char>(tag & 0xFF),
                           static_cast<char>(tag >> 8),
                           static_cast<char>(BLOCK_TWO_BYTE),
                           0,
                           0,
                           1,
                           0,
                           1,
                           0};
    put_host_file(hard() + "/DESIGN/LSYSTEM.DAT", lsystem);
    forget_listings();
    struct Probe {
        const char* what;
        std::function<void()> run;
        const char* path;
    };
    const Probe probes[] = {
        {"the key file of an installation", [] { read_product_kind("\\DESIGN\\ALL.PAR"); },
         "/DESIGN/ALL.PAR"},
        {"LSYSTEM.DAT of an installation", [] { probe_lsystem("\\DESIGN"); },
         "/DESIGN/LSYSTEM.DAT"},
    };
    for (const Probe& probe : probes) {
        for (int nth : {1, 2}) {
            SCOPED_TRACE(std::string(probe.what) + ", read " + std::to_string(nth));
            console.clear_transcript();
            faults().clear();
            faults().fail(FaultyDos::READ, nth, dos::ERR_READ_FAULT);
            int status = exit_status_of(probe.run);
            faults().clear();
            EXPECT_EQ(status, 11);
            EXPECT_TRUE(told_read_error()) << console.transcript();
            EXPECT_NE(console.error_output().find(std::string(": ") + hard() + probe.path +
                                                  ": read fault\n"),
                      std::string::npos)
                << console.error_output();
        }
    }
}

TEST_F(DiskReadErrorTest, AProbeThatMeetsAnIOErrorStopsTheRunInsteadOfTakingTheFileForAbsent) {
    // The probes whose answer decides what is overwritten: each opens its
    // file once; an I/O error (or a shortage of descriptors) there stops
    // the run with the read error, a file not found or refused stays absent.
    put_host_file(hard() + "/DESIGN/LT.DAT", "the user's parameters");
    put_host_file(hard() + "/DESIGN/ALL.PAR", "the user's key file");
    put_host_file(hard() + "/DESIGN/LSYSTEM.DAT", "the user's system");
    put_host_file(hard() + "/DESIGN/BASE.PGR", "the user's base");
    forget_listings();
    struct Probe {
        const char* what;
        std::function<void()> run;
        const char* path;  // the host path below C: in the line on standard error
    };
    const Probe probes[] = {
        {"LT.DAT of a new installation", [] { file_exists("\\DESIGN", "LT.DAT"); },
         "/DESIGN/LT.DAT"},
        {"the key file of an installation", [] { read_product_kind("\\DESIGN\\ALL.PAR"); },
         "/DESIGN/ALL.PAR"},
        {"LSYSTEM.DAT of an installation", [] { probe_lsystem("\\DESIGN"); },
         "/DESIGN/LSYSTEM.DAT"},
        // The update's probe of a file it copies only when the target lacks it.
        {"a file of the target in an update",
         [] {
             g_platform->dos->change_dir("A:\\INCH");
             copy_disk_files("*.*", "\\DESIGN", 1);
         },
         "/DESIGN/BASE.PGR"},
    };
    struct Fault {
        int error;
        int status;  // RETURNED: the file counts as absent (or is read)
        const char* reason;
    };
    const Fault faults_met[] = {
        {dos::ERR_READ_FAULT, 11, "read fault"},
        {dos::ERR_TOO_MANY_OPEN_FILES, 11, "too many open files"},
        {dos::ERR_FILE_NOT_FOUND, RETURNED, ""},
        {dos::ERR_ACCESS_DENIED, RETURNED, ""},
    };
    for (const Probe& probe : probes) {
        for (const Fault& fault : faults_met) {
            SCOPED_TRACE(std::string(probe.what) + ", error " + std::to_string(fault.error));
            console.clear_transcript();
            faults().clear();
            faults().fail(FaultyDos::OPEN, 1, fault.error);
            int status = exit_status_of(probe.run);
            faults().clear();
            g_platform->dos->change_dir("A:\\");
            if (fault.status == 11) {
                EXPECT_EQ(status, 11);
                EXPECT_TRUE(told_read_error()) << console.transcript();
                EXPECT_NE(console.error_output().find(std::string(": ") + hard() + probe.path +
                                                      ": " + fault.reason + "\n"),
                          std::string::npos)
                    << console.error_output();
            } else {
                EXPECT_NE(status, 11);
                EXPECT_FALSE(told_read_error()) << console.transcript();
            }
            // Whatever happened, the user's file is whole.
            EXPECT_EQ(read_file(hard() + "/DESIGN/LT.DAT"), "the user's parameters");
            if (fault.status == 11) {
                EXPECT_EQ(read_file(hard() + "/DESIGN/BASE.PGR"), "the user's base");
            }
            put_host_file(hard() + "/DESIGN/BASE.PGR", "the user's base");
            forget_listings();
        }
    }
}

}  // namespace
