// The report of a broken internal assumption.
#pragma once

// Writes the assertion message on standard error and ends with status 3.
[[noreturn]] void report_assertion(const char* expression, const char* file, int line);
