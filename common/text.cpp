// The bounded copy and append of common/text.h.
#include "common/text.h"

#include <cstring>

namespace text {

void copy_bounded(char* dest, const char* src, int size) {
    if (size <= 0) return;
    int n = 0;
    while (n < size - 1 && src[n] != '\0') {
        dest[n] = src[n];
        ++n;
    }
    dest[n] = '\0';
}

void append_bounded(char* dest, const char* src, int size) {
    if (size <= 0) return;
    const void* end = std::memchr(dest, '\0', static_cast<size_t>(size - 1));
    if (end == nullptr) {
        dest[size - 1] = '\0';
        return;
    }
    int used = static_cast<int>(static_cast<const char*>(end) - dest);
    copy_bounded(dest + used, src, size - used);
}

}  // namespace text
