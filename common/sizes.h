// Buffer sizes shared by every part of the system.
#pragma once

// A DOS path text ("C:\QV\LIBRARY\MANUFACT.DAT") and its terminator: at
// most 79 characters.
constexpr int DOS_PATH_SIZE = 80;
