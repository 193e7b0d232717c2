/*
 * Writes the report sections of the plain categories. Each public function only chooses a category
 * class and a title, and list_section does the same work for all of them. The file pattern and the
 * way names are read come from the chosen class.
 */
#include "lister/category_listings.h"

#include <new>

#include "lister/file_category.h"
#include "lister/report_lines.h"

namespace {

// Makes the leaf category, writes its section title, lists its files.
template <class Category>
int list_section(DosFile* report, const char* title) {
    // The nothrow form gives null when memory runs out, so the -1 is returned before any title
    // reaches the report.
    Category* category = new (std::nothrow) Category(report);
    if (!category) return -1;
    write_section_title(category, title);
    // The result is kept in a local so that the category can be deleted before returning.
    int result = list_files(category);
    delete category;
    return result;
}

}  // namespace

int list_door_styles(DosFile* report) {
    return list_section<DoorStyleCategory>(report, "Door Styles");
}
int list_cabinet_parms(DosFile* report) {
    return list_section<CabinetParmCategory>(report, "CABINET PARM FILES");
}
int list_standard_parms(DosFile* report) {
    return list_section<StandardParmCategory>(report, "STANDARD PARM FILES");
}
int list_layout_parms(DosFile* report) {
    return list_section<LayoutParmCategory>(report, "LAYOUT PARM FILES");
}
int list_interior_woods(DosFile* report) {
    return list_section<InteriorWoodCategory>(report, "INTERIOR WOOD");
}
int list_exterior_woods(DosFile* report) {
    return list_section<ExteriorWoodCategory>(report, "EXTERIOR WOOD");
}
int list_moldings(DosFile* report) {
    return list_section<MoldingCategory>(report, "MOLDING FILES");
}
int list_floor_panels(DosFile* report) {
    return list_section<FloorPanelCategory>(report, "FLOOR PANEL FILES");
}
int list_windows(DosFile* report) { return list_section<WindowCategory>(report, "WINDOWS"); }
int list_entry_doors(DosFile* report) {
    return list_section<EntryDoorCategory>(report, "ENTRY DOORS");
}
