// The order people expect of numbered names: runs of digits compare by
// their value, so "disk2" comes before "disk10"; the rest byte by byte.
#pragma once

namespace dos {

// Negative, zero or positive as a sorts before, with or after b. Names
// equal in that order (as "disk2" and "disk02") fall back to byte order,
// so the order is total.
int natural_compare(const char* a, const char* b);

}  // namespace dos
