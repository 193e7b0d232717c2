#include "lister/report_lines.h"

#include <cstring>

#include "datafile/tagged_format.h"
#include "lister/file_category.h"
#include "lister/file_finder.h"
#include "lister/lister_strings.h"
#include "platform/clib/dos_stdio.h"

void write_line(FileCategory* category, const char* text) {
    if (!category->report) return;
    dos_fprintf(category->report, "%s\n", text);
}

void write_section_title(FileCategory* category, const char* title) {
    if (!category->report) return;
    dos_fprintf(category->report, "\n\n*** %s ***\n", title);
}

void write_column_header(FileCategory* category) {
    write_line(category, "Filename      Long name                            Short name");
}

namespace {

// The report line of one opened file, its path cut down to the file name.
void write_file_line(FileCategory* category, DosFile* file, const char* path) {
    const char* last_backslash = std::strrchr(path, '\\');
    const char* name = last_backslash ? last_backslash + 1 : path;
    NameRecord record;
    category->read_names(file, &record);
    trim_blanks(record.short_name);
    if (!category->report) return;
    if (record.short_name[0] == '\0') {
        dos_fprintf(category->report, "%-12s: *** No data available. ***\n", name);
        return;
    }
    const char* mark = std::strstr(name, record.short_name) ? "" : "**";
    dos_fprintf(category->report, "%-12s: %-36s (%-8s) %s\n", name, record.long_name,
                record.short_name, mark);
}

}  // namespace

int list_files(FileCategory* category) {
    category->set_directory();
    char path[DOS_PATH_SIZE] = "";
    copy_bounded(path, category->directory, DOS_PATH_SIZE);
    if (path[0] != '\0') append_bounded(path, "\\", DOS_PATH_SIZE);
    append_bounded(path, category->pattern, DOS_PATH_SIZE);
    // The report takes the names alone from the search.
    FileFinder finder(path, FIND_NORMAL | FIND_NAMES_ONLY);
    if (first_match(&finder, path, DOS_PATH_SIZE) != 0) return 0;
    write_column_header(category);
    do {
        DosFile* file = dos_fopen(path, "rb");
        if (!file) {
            if (category->report) dos_fprintf(category->report, "ERROR: can't read %s\n", path);
            continue;
        }
        write_file_line(category, file, path);
        dos_fclose(file);
    } while (next_match(&finder, path, DOS_PATH_SIZE) == 0);
    return 1;
}
