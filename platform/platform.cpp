/*
 * Defines the program-wide platform pointer, null until other code assigns it.
 */
#include "platform/platform.h"

Platform* g_platform = nullptr;
