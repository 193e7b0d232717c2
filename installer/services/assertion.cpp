/*
 * Turns a failed internal check into two lines on standard error and exit status 3.
 */
#include "installer/services/assertion.h"

#include "platform/clib/con_io.h"

void report_assertion(const char* expression, const char* file, int line) {
    con_eprintf("Assertion failed: %s, file %s, line %d\n", expression, file, line);
    con_eprintf("Abnormal program termination\n");
    con_exit(3);
}
