// Keyboard and mouse input: the mouse driver's calls and get_key.
#pragma once

#include <cstdint>

// Set once by the lister entry from mouse_detect.
extern uint8_t mouse_present;

int mouse_detect();
void mouse_reset();
int16_t get_key();
