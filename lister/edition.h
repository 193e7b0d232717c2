// The two editions of the product, and telling which one a run directory holds.
#pragma once

#include <cstdint>

constexpr int16_t EDITION_DETAIL = 0;
constexpr int16_t EDITION_DESIGN = 1;

// 1 (DESIGN) when the first LIBRARY* entry holds MANUFACT.DAT, else 0
// (DETAIL) when PMATRIAL.DAT is present, else -1.
int detect_edition();
