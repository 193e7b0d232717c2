#include "console/checked_alloc.h"

#include <cstdio>
#include <cstring>

#include "platform/clib/con_io.h"
#include "platform/clib/heap_calls.h"

namespace {

// Both first words hold the released mark.
bool carries_released_mark(const void* block) {
    uint16_t words[2];
    std::memcpy(words, block, sizeof words);
    return words[0] == RELEASED_MARK && words[1] == RELEASED_MARK;
}

}  // namespace

int report_heap_error(const char* message, const char* key) {
    con_printf("%s : %s (KEY)\n", message, key);
    return con_getch();
}

int outside_heap(const void* block) {
    uintptr_t address = reinterpret_cast<uintptr_t>(block);
    return address < heap_base() || address > heap_top() ? 1 : 0;
}

void* checked_alloc(uint16_t size, const char* key) {
    // The stamp needs its 21 bytes even when less is asked for.
    size_t bytes = size < BLOCK_STAMP_SIZE ? BLOCK_STAMP_SIZE : size;
    void* block = heap_allocate(bytes);
    if (block == nullptr) {
        report_heap_error("MALLOC: Out of Memory", key);
        return nullptr;
    }
    if (outside_heap(block)) {
        report_heap_error("MALLOC: Returned address out of range", key);
        return nullptr;  // abandoned, not released
    }
    char* stamp = static_cast<char*>(block);
    std::snprintf(stamp, BLOCK_STAMP_SIZE, "%20.20s", key);
    std::memset(stamp, 0, 4);
    return block;
}

void checked_free(void* block, const char* key) {
    if (block == nullptr) {
        report_heap_error("FREE: Null pointer", key);
        return;
    }
    // The mark is looked for only in memory that is still the caller's: a
    // block the heap has taken back counts as marked without being read.
    heap::BlockState state = heap_state_of(block);
    if (state == heap::BlockState::RELEASED ||
        (state == heap::BlockState::IN_USE && carries_released_mark(block))) {
        report_heap_error("FREE: Duplicate", key);
        return;
    }
    if (state != heap::BlockState::IN_USE) {
        report_heap_error("FREE: Not a valid used block", key);
        return;
    }
    uint16_t marks[2] = {RELEASED_MARK, RELEASED_MARK};
    std::memcpy(block, marks, sizeof marks);
    heap_release(block);
}
