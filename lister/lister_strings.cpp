#include "lister/lister_strings.h"

bool equal_ignoring_case(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (strings::to_upper(static_cast<unsigned char>(*a)) !=
            strings::to_upper(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}
