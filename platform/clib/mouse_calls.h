// The mouse driver behind software interrupt 0x33, as free functions (see
// mouse::MouseDriverApi). A platform may have no driver at all: then
// mouse_driver_loaded() says no and nothing else may be called.
#pragma once

#include <cstdint>

#include "platform/api/mouse_api.h"

bool mouse_driver_loaded();
// The vector at 0000:00CC: segment in the high word, offset in the low.
uint32_t mouse_driver_vector();
// The first byte at the address the vector holds.
uint8_t mouse_driver_vector_byte();
mouse::MouseRegisters mouse_driver_call(uint16_t function, uint16_t b, uint16_t c, uint16_t d);
