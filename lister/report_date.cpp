/*
 * Formats a date as month name, day and year and appends it to the caller's text.
 */
#include "lister/report_date.h"

#include <cstdio>
#include <cstring>

#include "lister/lister_strings.h"
#include "platform/clib/host_calls.h"

namespace {

const char* const MONTH_NAMES[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};

}  // namespace

void append_date_text(char* text, const std::tm* time) {
    int month = time->tm_mon;
    // A month outside 0 to 11 gives an empty name instead of reading past the table.
    const char* name = (month >= 0 && month < 12) ? MONTH_NAMES[month] : "";
    char date[DATE_TEXT_SIZE];
    // tm_year counts from 1900: month 2, day 30 and year 93 give "March 30, 1993".
    std::snprintf(date, sizeof date, "%s %d, %d", name, time->tm_mday, time->tm_year + 1900);
    // Appending needs text to be terminated already and to have room for DATE_TEXT_SIZE bytes.
    append_bounded(text, date, DATE_TEXT_SIZE);
}

void append_today_text(char* text) {
    std::tm now{};
    host_local_time(&now);
    append_date_text(text, &now);
}
