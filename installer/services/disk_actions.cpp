#include "installer/services/disk_actions.h"

#include <cstdio>
#include <cstring>

#include "common/sizes.h"
#include "installer/services/command_processor.h"
#include "installer/services/disk_list.h"
#include "installer/services/disk_reports.h"
#include "installer/services/file_copy.h"
#include "installer/services/install_globals.h"
#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"

namespace {

// Room for a subdirectory path formed from a full-length target directory:
// a path that does not fit a DOS path is then refused whole by the copy,
// never cut short into another directory's name.
constexpr int SUBDIRECTORY_SIZE = 2 * DOS_PATH_SIZE;

// target_dir and a subdirectory name below it.
void subdirectory(char* path, const char* target_dir, const char* name) {
    std::snprintf(path, SUBDIRECTORY_SIZE, "%s\\%s", target_dir, name);
}

// Makes a directory; that it exists already is no error.
void make_directory(const char* path) {
    if (std::strlen(path) < static_cast<size_t>(DOS_PATH_SIZE)) make_flushed_directory(path);
}

// Disk 1: the parameter set of a new installation, and the library
// directory.
void install_first_disk(int new_install, const char* target_dir, int metric) {
    if (new_install && !file_exists(target_dir, "LT.DAT")) {
        change_source_dir("\\PARMS");
        if (!is_design_edition) change_source_dir(metric ? "METRIC" : "INCH");
        copy_disk_files("*.*", target_dir, 0);
        change_source_dir("\\");
    }
    char library[SUBDIRECTORY_SIZE];
    subdirectory(library, target_dir, "library");
    make_directory(library);
}

// The graphics disk: graphics and library files of the chosen units, kept
// where the target has them, and the target's *.PGR files copied into its
// library directory.
void install_graphics(const char* target_dir, int metric) {
    change_source_dir(metric ? "\\METRIC" : "\\INCH");
    copy_disk_files("*.*", target_dir, 1);
    change_source_dir("library");
    char library[SUBDIRECTORY_SIZE];
    subdirectory(library, target_dir, "library");
    copy_disk_files("*.*", library, 1);
    change_source_dir("\\");

    if (dos_chdir(target_dir) < 0) return;
    dos::FindBlock block{};
    int found = dos_find_first("*.PGR", dos::ATTR_ALL, &block);
    for (; found >= 0; found = dos_find_next(&block)) {
        if (block.attribute & dos::ATTR_DIRECTORY) continue;
        copy_file(block.name, "LIBRARY\\");
    }
    check_copy_search_end(found, "*.PGR");
    dos_chdir("\\");
}

// The graphics and 3-D object disks: the 3-D objects, then the disk's own
// batch program run in the target directory.
void install_objects(const char* target_dir) {
    char objects[SUBDIRECTORY_SIZE];
    subdirectory(objects, target_dir, "3dobject");
    make_directory(objects);
    change_source_dir("\\3DOBJECT");
    copy_disk_files("*.*", objects, 1);
    change_source_dir("\\");
    con_printf("\n\n");

    const char* batch = is_design_edition ? "install2.bat"
                        : is_qv_edition   ? "install1.bat"
                                          : "install3.bat";
    dos_chdir(target_dir);
    run_batch_program(target_dir, batch);
    dos_chdir("\\");
}

}  // namespace

void change_source_dir(const char* directory) {
    char path[DOS_PATH_SIZE];
    int length = std::snprintf(path, sizeof path, "%s%s", source_drive, directory);
    if (length < 0 || length >= static_cast<int>(sizeof path)) return;
    dos_chdir(path);
}

int16_t install_disk_contents(int16_t disk_kind, int new_install, const char* target_dir,
                              int metric) {
    copy_disk_files("*.*", target_dir, 0);
    switch (disk_kind) {
        case DISK_KIND_FIRST:
            install_first_disk(new_install, target_dir, metric);
            break;
        case DISK_KIND_GRAPHICS:
            install_graphics(target_dir, metric);
            install_objects(target_dir);
            break;
        case DISK_KIND_OBJECTS:
            install_objects(target_dir);
            break;
        default:
            break;
    }
    // What the disk hid of its files is told once for the disk.
    report_left_out_entries(source_drive);
    return 0;
}
