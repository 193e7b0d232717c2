// Scratch room of the platform: memory for buffers too large for a stack
// frame (the programs' frames stay under 8 KiB, so that they run on a small
// stack), taken and given back in stack order, and the scratch files that a
// signal ending the program removes.
#pragma once

#include <cstddef>

namespace scratch {

class ScratchApi {
  public:
    virtual ~ScratchApi() = default;
    // An area of at least `bytes` bytes, aligned for any type; nullptr when
    // there is no room. Areas are given back last taken, first given back.
    virtual void* take(size_t bytes) = 0;
    virtual void give_back(void* area) = 0;
    // A file (its host path) that a signal ending the program removes, and
    // the end of that.
    virtual void remove_on_signal(const char* host_path) = 0;
    virtual void keep_on_signal(const char* host_path) = 0;
};

}  // namespace scratch
