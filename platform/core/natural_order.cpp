/*
 * Walks both names in step and hands digit runs that meet to compare_numbers, which never converts
 * them to integers, so a run of any length is compared without overflow.
 */
#include "platform/core/natural_order.h"

#include <cstring>

namespace dos {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Compares the digit runs at *a and *b by value and moves both past them.
int compare_numbers(const char** a, const char** b) {
    while (**a == '0') ++*a;
    while (**b == '0') ++*b;
    const char* start_a = *a;
    const char* start_b = *b;
    while (is_digit(**a)) ++*a;
    while (is_digit(**b)) ++*b;
    size_t length_a = static_cast<size_t>(*a - start_a);
    size_t length_b = static_cast<size_t>(*b - start_b);
    // Without leading zeros the longer run is the larger number: 10 beats 9.
    if (length_a != length_b) return length_a < length_b ? -1 : 1;
    return std::memcmp(start_a, start_b, length_a);
}

}  // namespace

int natural_compare(const char* a, const char* b) {
    const char* p = a;
    const char* q = b;
    while (*p != '\0' && *q != '\0') {
        if (is_digit(*p) && is_digit(*q)) {
            int by_value = compare_numbers(&p, &q);
            if (by_value != 0) return by_value;
            // Both pointers are already past their runs.
            continue;
        }
        if (*p != *q)
            return static_cast<unsigned char>(*p) < static_cast<unsigned char>(*q) ? -1 : 1;
        ++p;
        ++q;
    }
    if (*p != *q) return *p == '\0' ? -1 : 1;
    // Equal so far, so the bytes decide: "disk02" sorts before "disk2".
    int bytes = std::strcmp(a, b);
    return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

}  // namespace dos
