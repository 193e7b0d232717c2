#include "installer/services/launch_batch.h"

#include <cstdio>

#include "installer/services/disk_list.h"
#include "installer/services/disk_reports.h"
#include "installer/services/file_copy.h"
#include "installer/services/prompts.h"
#include "platform/clib/con_io.h"
#include "platform/clib/diagnostics.h"
#include "platform/clib/dos_calls.h"
#include "platform/clib/dos_stdio.h"

namespace {

constexpr int QUESTION_SIZE = 160;

// The new batch file's name until it is written whole: in the root of the
// target drive, beside the batch file.
constexpr char BATCH_TEMP_PATH[] = "\\TEMP.$$$";

[[noreturn]] void unable_to_create(const char* batch_name) {
    con_printf("\nUnable to create %s\n", batch_name);
    report_file_failure("cannot create the batch file", batch_name, dos_last_error_text());
    con_exit(14);
}

}  // namespace

void write_launch_batch(const char* batch_name, const char* mouse_line, const char* target_dir) {
    make_flushed_directory(target_dir);
    if (file_exists("", batch_name)) {
        char question[QUESTION_SIZE];
        std::snprintf(question, sizeof question,
                      "A batch file with the name %s exists already.\nDo you wish to overwrite it?",
                      batch_name);
        if (ask_no_yes(question) == 0) return;
    }

    // The new file is written whole and flushed under a temporary name,
    // then takes the batch file's name in one step: an old batch file stays
    // whole until then.
    DosFile* file = dos_fopen(BATCH_TEMP_PATH, "w");
    if (file == nullptr) unable_to_create(batch_name);
    int written = dos_fprintf(file, "CD \\\n%s\nCD %s\nLT\nCD \\\n", mouse_line, target_dir);
    bool failed = written < 0 || dos_fflush(file) != 0 || dos_ferror(file) ||
                  dos_commit(dos_fileno(file)) < 0;
    if (dos_fclose(file) != 0) failed = true;
    if (failed || dos_rename(BATCH_TEMP_PATH, batch_name) < 0) {
        // A cut-off batch file would start something else than the
        // program; it goes, and the installation stops before it copies.
        dos_remove(BATCH_TEMP_PATH);
        unable_to_create(batch_name);
    }
    flush_directory("\\");
}
