// The lister's lines on standard error: a DBDIR that cannot be entered (a
// host path told that a DOS path is wanted), and a report that cannot be
// created or written. The console and the status stay what they are.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "platform/clib/diagnostics.h"
#include "tests/lister/lister_fixture.h"
#include "tests/support/faulty_dos.h"

namespace {

class ListerDiagnostics : public ListerTest {
  protected:
    void SetUp() override {
        ListerTest::SetUp();
        make_dir("QV");
        diag_set_program("dravelin");
    }
    void TearDown() override {
        diag_set_program("");
        ListerTest::TearDown();
    }
};

TEST_F(ListerDiagnostics, DbdirThatCannotBeEnteredIsNamedWithTheReason) {
    struct Case {
        std::string value;
        std::string line;  // "@C" stands for C:'s host folder
    };
    const Case cases[] = {
        {"D:\\MISSING", "dravelin: DBDIR: D:\\MISSING: cannot be entered: path not found"},
        {"Q:\\QV", "dravelin: DBDIR: Q:\\QV: cannot be entered: invalid drive"},
        {"/home/site/catalogs",
         "dravelin: DBDIR: /home/site/catalogs: a DOS path is wanted, such as C:\\QV (the mapped "
         "drives: C: D:)"},
        {"~/catalogs",
         "dravelin: DBDIR: ~/catalogs: a DOS path is wanted, such as C:\\QV (the mapped drives: "
         "C: D:)"},
        {"@C/QV/",
         "dravelin: DBDIR: @C/QV/: a DOS path is wanted, such as C:\\QV; this folder is "
         "C:\\QV here"},
        {"D:\\" + std::string(80, 'X'), "dravelin: DBDIR: D:\\" + std::string(80, 'X') +
                                            ": cannot be entered: longer than a DOS path"},
    };
    for (const Case& c : cases) {
        std::string value = c.value, line = c.line;
        for (std::string* text : {&value, &line})
            if (size_t at = text->find("@C"); at != std::string::npos) text->replace(at, 2, root());
        host().set_env("DBDIR", value);
        size_t mark = console().error_output().size();
        console().push_keys("x");
        EXPECT_EQ(run({}), 0) << value;
        EXPECT_EQ(console().error_output().substr(mark), line + "\n");
    }
}

TEST_F(ListerDiagnostics, AReportThatCannotBeWrittenIsNamedWithTheReason) {
    dos::FaultyDos faulty(g_platform->dos);
    dos::DosApi* real = g_platform->dos;
    g_platform->dos = &faulty;
    faulty.fail(dos::FaultyDos::WRITE, 1, dos::ERR_DISK_FULL, true);
    console().push_keys("x");
    int status = run({});
    g_platform->dos = real;
    EXPECT_EQ(status, 255);  // a report not written whole is a failure
    EXPECT_EQ(console().error_output(),
              "dravelin: DRAVELIN.TXT cannot be written: " + root() + "/DRAVELIN.TXT: disk full\n");
}

TEST_F(ListerDiagnostics, AReportThatCannotBeCreatedIsNamedWithTheReason) {
    dos::FaultyDos faulty(g_platform->dos);
    dos::DosApi* real = g_platform->dos;
    g_platform->dos = &faulty;
    faulty.fail(dos::FaultyDos::CREATE, 1, dos::ERR_ACCESS_DENIED, true);
    int status = run({});
    g_platform->dos = real;
    EXPECT_EQ(status, 255);
    EXPECT_EQ(console().error_output(), "dravelin: DRAVELIN.TXT cannot be created: " + root() +
                                            "/DRAVELIN.TXT: access denied\n");
}

}  // namespace
