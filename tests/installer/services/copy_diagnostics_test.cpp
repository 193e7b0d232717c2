// Each failure of a copy and of the launch batch adds one line on standard
// error beside its console message: what failed, the host path and the
// reason (here the fault layer's, in the DOS error's words).
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "installer/services/file_copy.h"
#include "installer/services/launch_batch.h"
#include "platform/clib/diagnostics.h"
#include "platform/clib/dos_calls.h"
#include "tests/installer/services/drive_fixture.h"

namespace {

using dos::FaultyDos;
using services_test::DriveTest;

class CopyDiagnostics : public DriveTest {
  protected:
    void SetUp() override {
        DriveTest::SetUp();
        std::filesystem::create_directories(hard() + "/DESIGN");
        put_host_file(dist() + "/LT.EXE", std::string(2 * COPY_CHUNK + 10, 'x'));
        forget_listings();
        diag_set_program("quorvel-install");
    }
    void TearDown() override {
        diag_set_program("");
        DriveTest::TearDown();
    }
    // The lines written to standard error since the mark.
    std::string errors_since(size_t mark) const { return console.error_output().substr(mark); }
};

struct FaultCase {
    FaultyDos::Call call;
    int nth;
    long result;
    int status;
    const char* line;  // "@A" is A:'s folder, "@C" C:'s
};

std::string placed(std::string text, const std::string& a, const std::string& c) {
    for (size_t at = text.find("@A"); at != std::string::npos; at = text.find("@A"))
        text.replace(at, 2, a);
    for (size_t at = text.find("@C"); at != std::string::npos; at = text.find("@C"))
        text.replace(at, 2, c);
    return text;
}

TEST_F(CopyDiagnostics, EveryCopyFailureNamesTheHostPathAndTheReason) {
    const FaultCase cases[] = {
        {FaultyDos::OPEN, 1, dos::ERR_FILE_NOT_FOUND, 9, "cannot open: @A/LT.EXE: file not found"},
        {FaultyDos::CREATE, 1, dos::ERR_ACCESS_DENIED, 10,
         "cannot create the temporary file: @C/DESIGN/TEMP.$$$: access denied"},
        {FaultyDos::READ, 2, dos::ERR_READ_FAULT, 11, "cannot read: @A/LT.EXE: read fault"},
        {FaultyDos::WRITE, 1, dos::ERR_DISK_FULL, 11,
         "cannot write: @C/DESIGN/TEMP.$$$: disk full"},
        {FaultyDos::WRITE, 2, 1000, 11,
         "cannot write: @C/DESIGN/TEMP.$$$: short transfer (disk full?)"},
        {FaultyDos::SET_FILE_TIME, 1, dos::ERR_ACCESS_DENIED, 11,
         "cannot set the time of: @C/DESIGN/TEMP.$$$: access denied"},
        {FaultyDos::COMMIT, 1, dos::ERR_WRITE_FAULT, 12,
         "cannot commit: @C/DESIGN/TEMP.$$$: write fault"},
        {FaultyDos::CLOSE, 2, dos::ERR_DISK_FULL, 12,
         "cannot close: @C/DESIGN/TEMP.$$$: disk full"},
        {FaultyDos::RENAME, 1, dos::ERR_ACCESS_DENIED, 13,
         "cannot rename the temporary file to: @C/DESIGN/LT.EXE: access denied"},
    };
    for (const FaultCase& c : cases) {
        std::filesystem::remove(hard() + "/DESIGN/TEMP.$$$");
        forget_listings();
        drives().set_verify(true);
        FaultyDos& layer = faults();
        layer.clear();
        layer.fail(c.call, c.nth, c.result);
        size_t mark = console.error_output().size();
        EXPECT_EQ(exit_status_of([] { copy_file("A:LT.EXE", "\\DESIGN"); }), c.status) << c.line;
        EXPECT_EQ(errors_since(mark), "quorvel-install: " + placed(c.line, dist(), hard()) + "\n");
    }
}

TEST_F(CopyDiagnostics, ACopyThatWorksSaysNothing) {
    drives().set_verify(true);
    faults().clear();
    copy_file("A:LT.EXE", "\\DESIGN");
    EXPECT_EQ(console.error_output(), "");
}

TEST_F(CopyDiagnostics, TheLaunchBatchFailureNamesTheFileAndTheReason) {
    // A folder in the batch file's place: the drive layer refuses to create it.
    std::filesystem::create_directories(hard() + "/DESIGN.BAT");
    forget_listings();
    faults().clear();
    EXPECT_EQ(exit_status_of([] { write_launch_batch("\\DESIGN.BAT", "MOUSE", "\\DESIGN"); }), 14);
    EXPECT_EQ(console.error_output(), "quorvel-install: cannot create the batch file: " + hard() +
                                          "/DESIGN.BAT: access denied\n");
}

}  // namespace
