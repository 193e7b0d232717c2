/*
 * Produces the body of the report from within the run directory: it settles the edition, writes
 * its name, then has each category add its section in report order. A section that returns -1 does
 * not stop those after it.
 */
#include "lister/make_list.h"

#include "lister/appliance_category.h"
#include "lister/category_listings.h"
#include "lister/edition.h"
#include "lister/lister_strings.h"
#include "lister/run_directory.h"
#include "platform/clib/con_io.h"
#include "platform/clib/dos_stdio.h"

int16_t edition = EDITION_DETAIL;

int make_list(DosFile* report, char* model) {
    SavedDirectory saved;
    save_directory(&saved);
    if (enter_run_directory() == -1) return -1;
    // Must come before the test of model[2], which looks for a capital S.
    fold_upper(model);
    if (model[0] == '!') {
        int detected = detect_edition();
        if (detected == -1) {
            con_printf("This program could not tell which program version you are\n");
            con_printf("running (DESIGN or DETAIL). Please try again by typing\n");
            con_printf("DRAVELIN DETAIL or DRAVELIN DESIGN\n");
            restore_directory(&saved);
            return -1;
        }
        edition = static_cast<int16_t>(detected);
    } else {
        // The third letter tells the words apart: "DES" and "DESIGN" have S there, "DET" and
        // "DETAIL" have T.
        edition = model[2] == 'S' ? EDITION_DESIGN : EDITION_DETAIL;
    }
    dos_fprintf(report, "%s\n", edition == EDITION_DETAIL ? "DETAIL VERSION" : "DESIGN VERSION");
    // These six sections belong to DETAIL alone; the ones after them are written for both
    // editions.
    if (edition == EDITION_DETAIL) {
        list_door_styles(report);
        list_cabinet_parms(report);
        list_standard_parms(report);
        list_layout_parms(report);
        list_interior_woods(report);
        list_exterior_woods(report);
    }
    list_appliances_section(report);
    list_moldings(report);
    list_floor_panels(report);
    list_windows(report);
    list_entry_doors(report);
    restore_directory(&saved);
    return 1;
}
