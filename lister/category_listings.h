// The listings of the ten plain categories: each writes its section of the
// report. Result that of list_files, or -1 when the category cannot be made.
#pragma once

struct DosFile;

int list_door_styles(DosFile* report);
int list_cabinet_parms(DosFile* report);
int list_standard_parms(DosFile* report);
int list_layout_parms(DosFile* report);
int list_interior_woods(DosFile* report);
int list_exterior_woods(DosFile* report);
int list_moldings(DosFile* report);
int list_floor_panels(DosFile* report);
int list_windows(DosFile* report);
int list_entry_doors(DosFile* report);
