// The run directory named by DBDIR, and what happens when it cannot be used.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/lister/lister_fixture.h"
#include "tests/support/tagged_writer.h"

namespace {

using tagged::Writer;

const char HEADER[] =
    "Long name / filename / file type list as of March 30, 1993\r\n"
    "** = Filename/Short name mismatch.\r\n";
const char ERROR_SCREEN[] = "An error occurred while trying to make the list.\nPress any key...\n";
const char DETECTION_FAILED[] =
    "This program could not tell which program version you are\n"
    "running (DESIGN or DETAIL). Please try again by typing\n"
    "DRAVELIN DETAIL or DRAVELIN DESIGN\n";
const char CLOSING[] = "The file you just saw is DRAVELIN.TXT and is still in this directory.\n";

class DbdirTest : public ListerTest {
  protected:
    void SetUp() override {
        ListerTest::SetUp();
        host().set_date(1993, 3, 30);
        product_ = map_drive('D');
        put_at(product_, "PROD/PMATRIAL.DAT", Writer().record(-60, "m").bytes());
        put_at(product_, "PROD/PDOAK.DAT", Writer().name_data("OAK", "Oak door").bytes());
    }

    // The run went the error way: header and "Error!" only, the error
    // screen, a key waited for, and the viewer still run.
    void expect_error_run(const std::string& dbdir) {
        SCOPED_TRACE(dbdir);
        host().set_env("DBDIR", dbdir);
        console().push_keys("x");
        ASSERT_EQ(run({}), 0);
        EXPECT_EQ(report(), std::string(HEADER) + "Error!\r\n");
        const std::string& out = console().output();
        size_t error = out.find(ERROR_SCREEN);
        ASSERT_NE(error, std::string::npos);
        EXPECT_EQ(out.find(DETECTION_FAILED), std::string::npos);
        // The key is waited for right after the message, before the viewer.
        size_t waited = error + sizeof ERROR_SCREEN - 1;
        ASSERT_FALSE(console().read_at().empty());
        EXPECT_EQ(console().read_at().front(), waited);
        EXPECT_NE(out.find("Error!", waited), std::string::npos);  // the viewer shows the report
        EXPECT_NE(out.find(CLOSING, waited), std::string::npos);
    }

    std::string product_;
};

TEST_F(DbdirTest, DirectoryThatCannotBeEnteredEndsTheReportWithError) {
    expect_error_run("D:\\MISSING");
    expect_error_run("Q:\\PROD");             // a drive with no mapping
    expect_error_run("D:\\PROD\\PDOAK.DAT");  // a file, not a directory
}

TEST_F(DbdirTest, ValueLongerThanAPathIsNotCutDownToAnotherDirectory) {
    // Its first 79 characters name D:\PROD; the whole names a missing one.
    std::string value = "D:\\PROD";
    while (value.size() < 79) value += "\\.";
    value = value.substr(0, 79) + "\\MISSING";
    expect_error_run(value);
}

TEST_F(DbdirTest, ListsTheNamedDirectoryAndWritesTheReportInTheStartingOne) {
    for (const char* value : {"D:\\PROD", "d:\\PROD", "d:\\prod"}) {
        SCOPED_TRACE(value);
        host().set_env("DBDIR", value);
        ASSERT_EQ(run({}), 0);
        std::string text = report();
        EXPECT_EQ(text.rfind(std::string(HEADER) + "DETAIL VERSION\r\n", 0), 0u);
        EXPECT_NE(text.find("PDOAK.DAT   : Oak door"), std::string::npos);
        EXPECT_EQ(text.substr(text.size() - 14), "End of list.\r\n");
        EXPECT_FALSE(host_exists(product_ + "/PROD/DRAVELIN.TXT"));
    }
}

TEST_F(DbdirTest, ValueWithoutDriveWorksOnTheCurrentDrive) {
    put("PROD/PMATRIAL.DAT", Writer().record(-60, "m").bytes());
    put("PROD/PCWALL.DAT", Writer().name_data("WALL", "Wall cabinet").bytes());
    for (const char* value : {"\\PROD", "PROD"}) {
        SCOPED_TRACE(value);
        host().set_env("DBDIR", value);
        ASSERT_EQ(run({}), 0);
        std::string text = report();
        EXPECT_NE(text.find("PCWALL.DAT  : Wall cabinet"), std::string::npos);
        EXPECT_EQ(text.find("PDOAK.DAT"), std::string::npos);  // not drive D:
        EXPECT_FALSE(host_exists(root() + "/PROD/DRAVELIN.TXT"));
    }
}

TEST_F(DbdirTest, FailedDetectionInTheNamedDirectoryStillShowsTheReport) {
    put_at(product_, "EMPTY/README.TXT", "nothing of the product");
    host().set_env("DBDIR", "D:\\EMPTY");
    console().push_keys("x");
    ASSERT_EQ(run({}), 0);
    EXPECT_EQ(report(), std::string(HEADER) + "Error!\r\n");
    const std::string& out = console().output();
    size_t detection = out.find(DETECTION_FAILED);
    ASSERT_NE(detection, std::string::npos);
    size_t error = out.find(ERROR_SCREEN, detection);
    ASSERT_NE(error, std::string::npos);
    // Back in the starting directory, the viewer shows the report made there.
    EXPECT_NE(out.find("Error!", error), std::string::npos);
    EXPECT_NE(out.find(CLOSING, error), std::string::npos);
    EXPECT_FALSE(host_exists(product_ + "/EMPTY/DRAVELIN.TXT"));
}

}  // namespace
