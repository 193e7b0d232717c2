#include "platform/clib/mouse_calls.h"

#include "platform/api/platform.h"

bool mouse_driver_loaded() { return g_platform->mouse != nullptr; }
uint32_t mouse_driver_vector() { return g_platform->mouse->vector(); }
uint8_t mouse_driver_vector_byte() { return g_platform->mouse->byte_at_vector(); }
mouse::MouseRegisters mouse_driver_call(uint16_t function, uint16_t b, uint16_t c, uint16_t d) {
    return g_platform->mouse->call(function, b, c, d);
}
