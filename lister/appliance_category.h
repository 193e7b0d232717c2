// Appliances and 3-D objects in the LIBRARY directories, and the cabinet
// handles of the run directory: the one report section that lists them.
#pragma once

#include "lister/file_category.h"

constexpr int LIBRARY_DIR_SIZE = 13;
constexpr int APPLIANCE_DIR_SIZE = 13;

class ApplianceCategory : public DataFileCategory {
  public:
    explicit ApplianceCategory(DosFile* report_stream);
    // directory = library_dir, a backslash when it is not empty, appliance_dir.
    void set_directory() override;

    char library_dir[LIBRARY_DIR_SIZE];
    char appliance_dir[APPLIANCE_DIR_SIZE];
};

// The whole section; result that of list_appliances, or -1 when the
// category cannot be made.
int list_appliances_section(DosFile* report);
// Cabinet handles, then the twelve sub-directories of every LIBRARY
// directory; result 1.
int list_appliances(ApplianceCategory* category);
void list_appliance_dir(ApplianceCategory* category, const char* sub_directory, const char* title);
// Lists a sub-directory with another pattern; result that of list_files.
int list_with_pattern(ApplianceCategory* category, const char* sub_directory, const char* title,
                      const char* file_pattern);
// "\n   title:\n"
void write_subheading(FileCategory* category, const char* title);
// "   Path: directory" after set_directory.
void write_path_line(FileCategory* category);
