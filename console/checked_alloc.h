// Keyed allocation over the platform's heap: every request names its
// purpose (the key); failures are reported on the console with the key and
// wait for a keypress; blocks are stamped with their key; a release is
// checked against null, a block already released and the heap's own
// bookkeeping before the block goes back.
#pragma once

#include <cstdint>

// Written into the first two 16-bit words of a block when it is released.
constexpr uint16_t RELEASED_MARK = 0xF0F0;
// Bytes of the stamp at the start of every block: four zero bytes, the key
// right-aligned in 16 more, and a terminator.
constexpr int BLOCK_STAMP_SIZE = 21;

void* checked_alloc(uint16_t size, const char* key);
void checked_free(void* block, const char* key);
// Prints "<message> : <key> (KEY)" and waits for one key; returns it.
int report_heap_error(const char* message, const char* key);
// 1 when the block's address lies below the heap's base or above its top.
int outside_heap(const void* block);
