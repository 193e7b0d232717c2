// The heap under the checked allocation, as free functions (see
// heap::HeapApi).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/api/heap_api.h"

void* heap_allocate(size_t size);  // nullptr when out of memory
void heap_release(void* block);
uintptr_t heap_base();  // lowest address of the heap
uintptr_t heap_top();   // highest address of the heap
// From the heap's own bookkeeping, never by reading the block.
heap::BlockState heap_state_of(const void* pointer);
