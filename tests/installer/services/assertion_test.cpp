// The report of a broken internal assumption.
#include "installer/services/assertion.h"

#include <gtest/gtest.h>

#include "tests/installer/services/console_fixture.h"

namespace {

using services_test::ConsoleTest;

using AssertionTest = ConsoleTest;

TEST_F(AssertionTest, WritesTheReportOnStandardErrorAndEndsWithStatusThree) {
    int status =
        exit_status_of([] { report_assertion("*ptr == 'E' || *ptr == 'M'", "install", 430); });
    EXPECT_EQ(status, 3);
    EXPECT_EQ(console.error_output(),
              "Assertion failed: *ptr == 'E' || *ptr == 'M', file install, line 430\n"
              "Abnormal program termination\n");
    EXPECT_EQ(console.transcript(), "");
}

}  // namespace
