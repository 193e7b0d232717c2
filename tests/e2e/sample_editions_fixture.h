// The sample distribution's editions as the end-to-end installation tests
// run them: the keys that install each into an empty drive, the directory
// it makes, and the files every edition leaves there.
#pragma once

#include "tests/support/sample_distribution.h"

namespace sample_editions {

// The files every edition leaves in its new directory, whatever the units.
inline const char* const COMMON_FILES[] = {
    "LT.EXE",
    "LTD1.OVL",
    "README.TXT",
    "LT.DAT",
    "LSYSTEM.DAT",
    "LTD2.OVL",
    "CROWN.MGR",
    "OAKPLANK.FGR",
    "DBLHUNG.WGR",
    "FRENCH.DGR",
    "GRAIN1.BIT",
    "DOORS.PGR",
    "PULLS.PGR",
    "GRAPHICS.CFG",
    "C2IR.VEC",
    "LIBRARY/CATALOG.LIB",
    "LIBRARY/DOORS.PGR",
    "LIBRARY/PULLS.PGR",
    "3DOBJECT/PULL1.AGH",
    "3DOBJECT/CHAIR.APL",
    "3DOBJECT/KNOB2.AGH",
    "3DOBJECT/TABLE.APL",
    // Put there by the disks' batch programs through the command processor.
    "LIBRARY/3DOBJECT/CHAIR.APL",
    "LIBRARY/3DOBJECT/TABLE.APL",
};

struct EditionCase {
    const char* title;
    sample::Distribution distribution;
    const char* keys;
    const char* directory;  // the new installation directory
    bool metric;
    bool panel;  // the panel optimization disk installed
};

// Every edition, with the answers that install it into an empty drive.
inline const EditionCase EVERY_EDITION[] = {
    {"design", {sample::Edition::DESIGN, 24}, "1 1Y0   ", "DESIGN", false, false},
    {"all-frame", {sample::Edition::ALL, 8}, "Y1 1Y0    ", "FRAME", false, true},
    {"all-euro, metric", {sample::Edition::ALL, 16}, "y1 1y1    ", "EURO", true, true},
    {"all-both", {sample::Edition::ALL, 24}, "Y1 1KITCHEN\rY0    ", "KITCHEN", false, true},
    {"qv-frame without the panel disk",
     {sample::Edition::QV, 8},
     "N1 1Y0   ",
     "QVFRAME",
     false,
     false},
    {"qv-euro", {sample::Edition::QV, 16}, "Y1 1Y0    ", "QVEURO", false, true},
    {"qv-both, metric", {sample::Edition::QV, 24}, "Y1 1SHOP\rY1    ", "SHOP", true, true},
};

}  // namespace sample_editions
