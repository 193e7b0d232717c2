// The product-kind probe of a parameter file and the LSYSTEM.DAT probe of
// an installed directory. Both only read; neither prints anything.
#pragma once

#include <cstdint>

constexpr uint16_t KIND_OPEN_FAILED = 255;
constexpr uint16_t KIND_CHECK_FAILED = 65280;

constexpr int16_t LSYSTEM_NO_FILE = 1001;
constexpr int16_t LSYSTEM_BAD_TAG = 1002;
constexpr int16_t LSYSTEM_NO_VALUE = 1003;
constexpr int16_t LSYSTEM_BAD_TYPE = 1004;

// The kind word of the file's product-kind record, KIND_OPEN_FAILED, or
// KIND_CHECK_FAILED when no record is found or its check word is wrong.
uint16_t read_product_kind(const char* path);

// KIND_FRAME or KIND_EURO by the first field value of directory's
// LSYSTEM.DAT (the root is the empty path), or one of the LSYSTEM_ codes.
int16_t probe_lsystem(const char* directory);
