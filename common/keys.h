// Key codes shared by the programs and the console layer.
#pragma once

#include <cstdint>

// The Esc key, as the console gives it and as a read gives it once the
// keyboard input has ended (for the programs that ask for that).
constexpr int16_t KEY_ESC = 27;
