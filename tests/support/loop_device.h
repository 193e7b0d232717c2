// A loop device over a disk image for the tests of real block devices,
// detached again when the record goes. Where none can be made (not root,
// no losetup, no free device) device is empty and why_not says why.
#pragma once

#include <string>

class LoopDevice {
  public:
    // listing: a scratch file for losetup's answer.
    LoopDevice(const std::string& image, bool read_only, const std::string& listing);
    ~LoopDevice();
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    const std::string& device() const { return device_; }
    const std::string& why_not() const { return why_not_; }

  private:
    std::string losetup_;
    std::string device_;
    std::string why_not_;
};
