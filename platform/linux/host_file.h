// A host file descriptor as a disk's open file.
#pragma once

#include <memory>

#include "platform/linux/disk.h"

namespace dos {

// Takes over fd (closed with the object unless closed before).
std::unique_ptr<DiskFile> make_host_file(int fd);

}  // namespace dos
