// The mouse driver behind software interrupt 0x33, and the interrupt's vector.
#pragma once

#include <cstdint>

namespace mouse {

struct MouseRegisters {
    uint16_t ax;  // status
    uint16_t bx;  // buttons
    uint16_t cx;  // horizontal
    uint16_t dx;  // vertical
};

class MouseDriverApi {
  public:
    virtual ~MouseDriverApi() = default;
    // The vector at 0000:00CC: segment in the high word, offset in the low.
    virtual uint32_t vector() = 0;
    // The first byte at the address the vector holds.
    virtual uint8_t byte_at_vector() = 0;
    // Driver functions 0, 1, 2, 3, 4, 11 and 15.
    virtual MouseRegisters call(uint16_t function, uint16_t b, uint16_t c, uint16_t d) = 0;
};

}  // namespace mouse
