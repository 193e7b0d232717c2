#include "tests/support/memory_file_dos.h"

#include <cstring>
#include <utility>

namespace dos {

bool MemoryFileDos::all_closed() const {
    for (const Handle& h : handles_)
        if (h.data) return false;
    return true;
}

int MemoryFileDos::open(const char* path, int mode) {
    if (mode != OPEN_READ) return ERR_ACCESS_DENIED;
    auto found = files_.find(path);
    if (found == files_.end()) return ERR_FILE_NOT_FOUND;
    for (int h = 0; h < MAX_HANDLES; ++h) {
        if (!handles_[h].data) {
            handles_[h] = Handle{&found->second, 0};
            ++opens_;
            return h + FIRST_HANDLE;
        }
    }
    return ERR_TOO_MANY_OPEN_FILES;
}

long MemoryFileDos::read(int handle, void* buffer, unsigned long count) {
    Handle* h = lookup(handle);
    if (!h) return ERR_INVALID_HANDLE;
    if (h->position >= h->data->size()) return 0;
    unsigned long left = static_cast<unsigned long>(h->data->size() - h->position);
    unsigned long n = count < left ? count : left;
    std::memcpy(buffer, h->data->data() + h->position, n);
    h->position += n;
    return static_cast<long>(n);
}

long MemoryFileDos::seek(int handle, long offset, int origin) {
    Handle* h = lookup(handle);
    if (!h) return ERR_INVALID_HANDLE;
    long long base = origin == SEEK_FROM_START     ? 0
                     : origin == SEEK_FROM_CURRENT ? static_cast<long long>(h->position)
                                                   : static_cast<long long>(h->data->size());
    long long target = base + offset;
    if (target < 0) return ERR_INVALID_FUNCTION;
    h->position = static_cast<size_t>(target);
    return static_cast<long>(target);
}

int MemoryFileDos::close(int handle) {
    Handle* h = lookup(handle);
    if (!h) return ERR_INVALID_HANDLE;
    *h = Handle{};
    return 0;
}

MemoryFileDos::Handle* MemoryFileDos::lookup(int handle) {
    int index = handle - FIRST_HANDLE;
    if (index < 0 || index >= MAX_HANDLES || !handles_[index].data) return nullptr;
    return &handles_[index];
}

}  // namespace dos
