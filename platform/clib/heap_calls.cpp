#include "platform/clib/heap_calls.h"

#include "platform/api/platform.h"

void* heap_allocate(size_t size) { return g_platform->heap->allocate(size); }
void heap_release(void* block) { g_platform->heap->release(block); }
uintptr_t heap_base() { return g_platform->heap->base(); }
uintptr_t heap_top() { return g_platform->heap->top(); }
heap::BlockState heap_state_of(const void* pointer) { return g_platform->heap->state_of(pointer); }
