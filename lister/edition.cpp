#include "lister/edition.h"

#include "common/sizes.h"
#include "lister/file_finder.h"
#include "lister/lister_strings.h"
#include "lister/run_directory.h"

namespace {

bool file_present(const char* spec) {
    FileFinder finder(spec, FIND_NORMAL);
    char found[DOS_PATH_SIZE];
    return first_match(&finder, found, DOS_PATH_SIZE) == 0;
}

}  // namespace

int detect_edition() {
    SavedDirectory saved;
    save_directory(&saved);
    reenter_run_directory();
    int result = -1;
    FileFinder libraries("LIBRARY*", FIND_DIRECTORIES);
    char manufacturers[DOS_PATH_SIZE];
    if (first_match(&libraries, manufacturers, DOS_PATH_SIZE) == 0) {
        append_bounded(manufacturers, "\\MANUFACT.DAT", DOS_PATH_SIZE);
        if (file_present(manufacturers)) result = EDITION_DESIGN;
    }
    if (result < 0 && file_present("PMATRIAL.DAT")) result = EDITION_DETAIL;
    restore_directory(&saved);
    return result;
}
