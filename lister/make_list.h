// The listing of every catalog category of the run directory's edition.
#pragma once

#include <cstdint>

struct DosFile;

constexpr int MODEL_SIZE = 10;

// The edition being listed; written and read by make_list only.
extern int16_t edition;

// Lists the categories of the edition named by model ("!" detects it; model
// is folded to upper case in place). 1 when listed, -1 when the run
// directory cannot be entered or the edition cannot be told.
int make_list(DosFile* report, char* model);
