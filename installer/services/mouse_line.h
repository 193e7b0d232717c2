// The mouse driver line of an earlier launch batch file.
#pragma once

#include <cstdint>

// 1 for MOUSE.COM, 2 for MSMOUSE.COM. switch_text (at least 2 bytes) gets
// the port character after the slash, or "1" when no line names one.
int16_t read_mouse_switch(const char* batch_path, char* switch_text);
