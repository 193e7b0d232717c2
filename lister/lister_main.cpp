#include "lister/lister_main.h"

#include <cstdio>
#include <cstring>

#include "console/console_globals.h"
#include "console/input.h"
#include "console/viewer.h"
#include "lister/lister_strings.h"
#include "lister/make_list.h"
#include "lister/report_date.h"
#include "platform/clib/con_io.h"
#include "platform/clib/diagnostics.h"
#include "platform/clib/dos_stdio.h"

namespace {

constexpr int EXIT_REPORT_FAILED = 255;

const char REPORT_NAME[] = "DRAVELIN.TXT";

const char* const LONG_USAGE[] = {
    "Usage:",
    "DRAVELIN [option [switch]]",
    "Option choices:",
    "         DES or DESIGN to specify DESIGN version.",
    "         DET or DETAIL to specify DETAIL version.",
    "         ? to show this screen.",
    "",
    " switch:  Only valid for DESIGN or DETAIL specification.",
    "          Specifies alternate output format.",
    "          CSV = Comma-Separated values, for input into",
    "            another program. This is not implemented yet.",
    "",
    "Example: DRAVELIN DET CSV",
    "Just entering DRAVELIN enables autodetect mode, which first",
    "check to see if MANUFACT.DAT is in any LIBRARY subdirectory. If so",
    "then the DESIGN version is assumed.  If that fails, PMATRIAL.DAT",
    "is looked for in the current directory. If present, then the DETAIL",
    "version is assumed.",
    "",
    "The current directory is assumed to be the run directory, but",
    "environment variable DBDIR can be set to specify any directory.",
    "Output is always to DRAVELIN.TXT",
    "Otherwise, the program fails.",
};

void show_short_usage() {
    con_printf("Usage: DRAVELIN [model [csv]]\n");
    con_printf("'model' is DET or DETAIL or DES or DESIGN.\n");
    con_printf("default is to automatically detect.\n");
    con_printf("csv option to create a list suitable for importing\n");
    con_printf("  into databases or spreadsheets.\n");
}

bool is_edition_word(const char* word) {
    return equal_ignoring_case(word, "DET") || equal_ignoring_case(word, "DETAIL") ||
           equal_ignoring_case(word, "DES") || equal_ignoring_case(word, "DESIGN");
}

// The line on standard error when the report cannot be made.
void report_file_problem(const char* what) {
    const char* reason = dos_last_error_text();
    char host[DIAG_TEXT_SIZE];
    diag_host_path(REPORT_NAME, host, sizeof host);
    char line[80];
    std::snprintf(line, sizeof line, "%s %s", REPORT_NAME, what);
    diag_report(line, host, reason);
}

void show_banner() {
    con_printf("DRAVELIN.EXE (v1.0 03-30-93)  Copyright (C) 2026 the Quorvel tools authors.\n");
    con_printf("Lists the names stored in the catalog files. All rights reserved.\n");
    con_printf("Type DRAVELIN ? for options/info.\n");
}

}  // namespace

void show_usage() {
    con_clear_screen();
    for (const char* line : LONG_USAGE) con_printf("%s\n", line);
}

namespace {

// The edition word and the switch of the command line into model. False
// when a usage text was shown instead and the program ends.
bool read_command_line(int argc, char** argv, char* model) {
    if (argc < 2) return true;
    if (argv[1][0] == '?') {
        show_usage();
        return false;
    }
    // A longer word is compared whole, so it can match no edition word.
    if (!is_edition_word(argv[1])) {
        show_short_usage();
        return false;
    }
    copy_bounded(model, argv[1], MODEL_SIZE);
    if (argc >= 3) con_printf("CSV switch not implemented yet.\n");
    return true;
}

// The report's lines; false when the report could not be written whole.
bool write_report(DosFile* report, char* model) {
    char date[DATE_TEXT_SIZE];
    std::memset(date, 0, sizeof date);
    append_today_text(date);
    dos_fprintf(report, "Long name / filename / file type list as of %s\n", date);
    dos_fprintf(report, "** = Filename/Short name mismatch.\n");

    if (make_list(report, model) == 1) {
        dos_fprintf(report, "End of list.\n");
    } else {
        dos_fprintf(report, "Error!\n");
        con_printf("An error occurred while trying to make the list.\n");
        con_printf("Press any key...\n");
        con_getch();
    }
    // The stream writes in blocks: a failed write shows in its error state
    // or in the close, which writes the last block.
    bool written = dos_ferror(report) == 0;
    if (dos_fclose(report) != 0) written = false;
    return written;
}

}  // namespace

int lister_main(int argc, char** argv) {
    reset_console_globals();
    // Once the keyboard input has ended, every key read is Esc.
    con_set_input_end_key(KEY_ESC);
    char model[MODEL_SIZE] = "!";
    if (!read_command_line(argc, argv, model)) return 0;
    show_banner();
    mouse_present = static_cast<uint8_t>(mouse_detect() != 0);
    if (mouse_present) mouse_reset();

    DosFile* report = dos_fopen(REPORT_NAME, "w");
    if (!report) {
        report_file_problem("cannot be created");
        con_clear_screen();
        con_printf("Unable to open DRAVELIN.TXT for output.");
        return EXIT_REPORT_FAILED;
    }
    if (!write_report(report, model)) {
        report_file_problem("cannot be written");
        con_clear_screen();
        con_printf("Unable to write DRAVELIN.TXT.\n");
        return EXIT_REPORT_FAILED;
    }

    // The viewer has the terminal's alternate screen, as a pager does, so
    // the banner and what came before it stay on the normal screen.
    con_enter_full_screen();
    view_text_file(REPORT_NAME, REPORT_NAME);
    con_leave_full_screen();

    con_clear_screen();
    con_printf("\n\n\n\nThe file you just saw is DRAVELIN.TXT and is still in this directory.\n");
    con_printf("DRAVELIN for Linux, Copyright (C) 2026 the Quorvel tools authors.\n");
    return 0;
}

const uint16_t* lister_motion_request() { return &motion_axes; }
