/*
 * Writes the report section for appliances, 3-D objects and cabinet handles.
 * list_appliances_section makes the category and list_appliances walks the library directories,
 * giving each sub-directory a subheading, a path line and its files. The steps share the
 * category's library_dir, appliance_dir and pattern, so these must be set before write_path_line
 * and list_files run.
 */
#include "lister/appliance_category.h"

#include <cstring>
#include <new>

#include "lister/file_finder.h"
#include "lister/lister_strings.h"
#include "lister/report_lines.h"
#include "platform/clib/dos_stdio.h"

namespace {

struct ApplianceDir {
    const char* sub_directory;
    const char* title;
};

const ApplianceDir APPLIANCE_DIRS[] = {
    {"3DOBJECT", "3-D Objects"},
    {"REFRIGER", "Refrigerators"},
    {"FSRANGE", "Free-standing ranges"},
    {"DINRANGE", "Drop-in Ranges"},
    {"MICROHOO", "Microwave Hoods"},
    {"REFERBOX", "Refrigerator Boxes"},
    {"WALLOVEN", "Wall Ovens"},
    {"COOKTOP", "Cook Tops"},
    {"HOOD", "Hoods"},
    {"DISHWASH", "Dishwashers"},
    {"COMPACTO", "Trash Compactors"},
    {"SINK", "Sinks"},
};

constexpr int PATH_LINE_SIZE = 100;

}  // namespace

ApplianceCategory::ApplianceCategory(DosFile* report_stream)
    : DataFileCategory(report_stream, "*.APL") {
    std::memset(library_dir, 0, sizeof library_dir);
    std::memset(appliance_dir, 0, sizeof appliance_dir);
}

void ApplianceCategory::set_directory() {
    copy_bounded(directory, library_dir, DOS_PATH_SIZE);
    // The backslash is left out for an empty library_dir, since a leading one would point at the
    // root: "LIBRARY1" and "SINK" give "LIBRARY1\SINK", while an empty library_dir and "3DOBJECT"
    // give just "3DOBJECT".
    if (directory[0] != '\0') append_bounded(directory, "\\", DOS_PATH_SIZE);
    append_bounded(directory, appliance_dir, DOS_PATH_SIZE);
}

void write_subheading(FileCategory* category, const char* title) {
    if (!category->report) return;
    dos_fprintf(category->report, "\n   %s:\n", title);
}

void write_path_line(FileCategory* category) {
    category->set_directory();
    // The array starts with the nine-character label, and the bounded append cuts a path that
    // would overrun the line.
    char line[PATH_LINE_SIZE] = "   Path: ";
    append_bounded(line, category->directory, PATH_LINE_SIZE);
    write_line(category, line);
}

void list_appliance_dir(ApplianceCategory* category, const char* sub_directory, const char* title) {
    copy_bounded(category->appliance_dir, sub_directory, APPLIANCE_DIR_SIZE);
    write_subheading(category, title);
    write_path_line(category);
    list_files(category);
}

int list_with_pattern(ApplianceCategory* category, const char* sub_directory, const char* title,
                      const char* file_pattern) {
    char kept[PATTERN_SIZE];
    // The pattern is put back after the listing because the category is reused: without that, the
    // later list_appliance_dir calls would look for "*.AGH" instead of "*.APL".
    copy_bounded(kept, category->pattern, PATTERN_SIZE);
    copy_bounded(category->pattern, file_pattern, PATTERN_SIZE);
    copy_bounded(category->appliance_dir, sub_directory, APPLIANCE_DIR_SIZE);
    write_subheading(category, title);
    write_path_line(category);
    int result = list_files(category);
    copy_bounded(category->pattern, kept, PATTERN_SIZE);
    return result;
}

int list_appliances(ApplianceCategory* category) {
    FileFinder libraries("LIBRARY*.", FIND_DIRECTORIES);
    // With library_dir empty, the cabinet handles are taken from 3DOBJECT directly under the run
    // directory.
    std::memset(category->library_dir, 0, sizeof category->library_dir);
    list_with_pattern(category, "3DOBJECT", "Cabinet Handles", "*.AGH");
    // The finder writes each name found straight into library_dir, where set_directory picks it up
    // for all rows of the table. When no library matches, only the cabinet handles are listed and
    // the result is still 1.
    if (first_match(&libraries, category->library_dir, LIBRARY_DIR_SIZE) == 0) {
        do {
            for (const ApplianceDir& row : APPLIANCE_DIRS)
                list_appliance_dir(category, row.sub_directory, row.title);
        } while (next_match(&libraries, category->library_dir, LIBRARY_DIR_SIZE) == 0);
    }
    return 1;
}

int list_appliances_section(DosFile* report) {
    ApplianceCategory* category = new (std::nothrow) ApplianceCategory(report);
    if (!category) return -1;
    write_section_title(category, "APPLIANCES, 3D OBJECTS, and CABINET HANDLES");
    int result = list_appliances(category);
    delete category;
    return result;
}
