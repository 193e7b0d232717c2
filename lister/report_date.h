// The date text of the report's first line: "May 7, 1993".
#pragma once

#include <ctime>

constexpr int DATE_TEXT_SIZE = 28;

// Appends "month day, year" for the broken-down time (the buffer holds
// DATE_TEXT_SIZE bytes).
void append_date_text(char* text, const std::tm* time);
// The same for today's local date.
void append_today_text(char* text);
