// DOS's devices as files of the drive layer: in every directory, with or
// without an extension. NUL swallows what is written and reads as empty;
// CON writes to the console and reads lines from the keyboard (echoed)
// until Ctrl+Z or the end of input; PRN, AUX, COM1-COM4, LPT1-LPT3 and
// CLOCK$ have no printer, port or clock behind them here: they are NUL.
#pragma once

#include <memory>

#include "platform/linux/disk.h"

namespace dos {

// The device of an upper-case name that device_name() accepts.
std::unique_ptr<DiskFile> make_device_file(const char* upper);

}  // namespace dos
