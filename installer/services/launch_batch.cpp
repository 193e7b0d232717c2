#include "installer/services/launch_batch.h"

#include <cstdio>

#include "installer/services/disk_list.h"
#include "installer/services/disk_reports.h"
#include "installer/services/prompts.h"
#include "platform/clib/con_io.h"
#include "platform/clib/diagnostics.h"
#include "platform/clib/dos_calls.h"
#include "platform/clib/dos_stdio.h"

namespace {

constexpr int QUESTION_SIZE = 160;

[[noreturn]] void unable_to_create(const char* batch_name) {
    con_printf("\nUnable to create %s\n", batch_name);
    report_file_failure("cannot create the batch file", batch_name, dos_last_error_text());
    con_exit(14);
}

}  // namespace

void write_launch_batch(const char* batch_name, const char* mouse_line, const char* target_dir) {
    dos_mkdir(target_dir);
    if (file_exists("", batch_name)) {
        char question[QUESTION_SIZE];
        std::snprintf(question, sizeof question,
                      "A batch file with the name %s exists already.\nDo you wish to overwrite it?",
                      batch_name);
        if (ask_no_yes(question) == 0) return;
    }

    DosFile* file = dos_fopen(batch_name, "w");
    if (file == nullptr) unable_to_create(batch_name);
    int written = dos_fprintf(file, "CD \\\n%s\nCD %s\nLT\nCD \\\n", mouse_line, target_dir);
    bool write_failed = written < 0 || dos_ferror(file);
    if (dos_fclose(file) != 0 || write_failed) {
        // A cut-off batch file would start something else than the
        // program; it goes, and the installation stops before it copies.
        dos_remove(batch_name);
        unable_to_create(batch_name);
    }
}
