#include "lister/report_date.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/test_platform.h"

namespace {

std::tm date_of(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    return t;
}

TEST(ReportDate, MonthNameDayWithoutZeroAndFourDigitYear) {
    struct Case {
        int year, month, day;
        const char* text;
    } cases[] = {
        {1993, 5, 7, "May 7, 1993"},        {2026, 9, 30, "September 30, 2026"},
        {2000, 1, 1, "January 1, 2000"},    {1999, 12, 31, "December 31, 1999"},
        {2024, 2, 29, "February 29, 2024"},
    };
    for (const Case& c : cases) {
        char text[DATE_TEXT_SIZE];
        std::memset(text, 0, sizeof text);
        std::tm t = date_of(c.year, c.month, c.day);
        append_date_text(text, &t);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(ReportDate, AppendsToTheTextAlreadyThere) {
    char text[DATE_TEXT_SIZE] = "as of ";
    std::tm t = date_of(1993, 3, 30);
    append_date_text(text, &t);
    EXPECT_STREQ(text, "as of March 30, 1993");
}

TEST(ReportDate, TodayComesFromTheHostsLocalDate) {
    TestPlatform platform;
    platform.host.set_date(2031, 11, 4);
    char text[DATE_TEXT_SIZE];
    std::memset(text, 0, sizeof text);
    append_today_text(text);
    EXPECT_STREQ(text, "November 4, 2031");
}

}  // namespace
