// The heap that the checked allocation sits on: blocks, bounds, and the
// heap's own test that a pointer starts a block in use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace heap {

enum class BlockState { IN_USE, RELEASED, NOT_A_BLOCK };

class HeapApi {
  public:
    virtual ~HeapApi() = default;
    virtual void* allocate(size_t size) = 0;  // nullptr when out of memory
    virtual void release(void* block) = 0;
    virtual uintptr_t base() = 0;  // lowest address of the heap
    virtual uintptr_t top() = 0;   // highest address of the heap
    // Answered from the heap's own bookkeeping, never by reading a block.
    virtual BlockState state_of(const void* pointer) = 0;
};

}  // namespace heap
