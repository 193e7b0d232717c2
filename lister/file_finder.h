// One DOS directory search, yielding its matches as paths.
#pragma once

#include <cstdint>

#include "common/sizes.h"
#include "platform/api/dos_api.h"

constexpr uint16_t FIND_NORMAL = 0;
constexpr uint16_t FIND_DIRECTORIES = 16;
// Added to the others: only the names are wanted, not sizes or times.
constexpr uint16_t FIND_NAMES_ONLY = dos::SEARCH_NAMES_ONLY;

struct FileFinder {
    char spec[DOS_PATH_SIZE];
    dos::FindBlock find_block;
    uint16_t attributes;

    explicit FileFinder(const char* search_path, uint16_t mask = FIND_NORMAL);
};

// Start the search, or go on with it. On a match the buffer receives the
// directory part of spec (up to its last backslash) and the name found, at
// most size - 1 characters, and the result is 0. Nonzero when nothing
// (more) matches; the buffer is then left empty.
int first_match(FileFinder* finder, char* path, int size);
int next_match(FileFinder* finder, char* path, int size);
