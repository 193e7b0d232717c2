#include "tests/support/loop_device.h"

#include <unistd.h>

#include <cstdlib>

#include "tests/support/host_files.h"

LoopDevice::LoopDevice(const std::string& image, bool read_only, const std::string& listing) {
    if (::geteuid() != 0) {
        why_not_ = "losetup needs root";
        return;
    }
    losetup_ = find_tool("losetup", "/usr/sbin:/sbin");
    if (losetup_.empty()) {
        why_not_ = "losetup is not installed";
        return;
    }
    std::string options = read_only ? " -f --show -r '" : " -f --show '";
    std::string command = losetup_ + options + image + "' >'" + listing + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        why_not_ = "no loop device can be made here (losetup" +
                   options.substr(0, options.size() - 2) + " failed)";
        return;
    }
    device_ = read_file(listing);
    while (!device_.empty() && device_.back() == '\n') device_.pop_back();
    if (device_.empty()) why_not_ = "losetup named no device";
}

LoopDevice::~LoopDevice() {
    if (device_.empty()) return;
    [[maybe_unused]] int status = std::system((losetup_ + " -d '" + device_ + "'").c_str());
}
