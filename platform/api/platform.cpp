#include "platform/api/platform.h"

Platform* g_platform = nullptr;
