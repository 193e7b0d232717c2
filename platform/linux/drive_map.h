// The drives: which are mapped, the disks of each (DOS_DRIVE_X names a
// directory, or several separated by ':' for a drive with an automatic
// changer), the disk in each and its current directory, and the current
// drive. At start the deepest root holding the host directory is current.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/disk.h"
#include "platform/linux/host_drives_options.h"

namespace dos {

struct Drive {
    std::vector<std::unique_ptr<Disk>> disks;
    int disk = 0;                      // the one in the drive
    std::vector<std::string> current;  // the disk's names below the root
    bool mapped() const { return !disks.empty(); }
    Disk& inserted() const { return *disks[static_cast<size_t>(disk)]; }
};

class DriveMap {
  public:
    // From the environment; false, with the problem's one line, when the
    // host directory cannot be a DOS one.
    bool start(const std::function<const char*(const char*)>& get_env, const char* host_cwd,
               DriveTestHooks* test, std::string* problem);

    bool mapped(int drive) const {
        return drive >= 0 && drive < DRIVE_COUNT && drives_[drive].mapped();
    }
    Drive& drive(int drive) { return drives_[drive]; }
    const Drive& drive(int drive) const { return drives_[drive]; }
    int current_drive() const { return current_drive_; }
    void set_current_drive(int drive) { current_drive_ = drive; }
    // Puts disk k in the drive, at its root.
    void insert(int drive, int k);

    // The drive a path names ("A:..."), taking the letter off; the current
    // drive when it names none; ERR_INVALID_DRIVE for an unmapped one.
    int parse_drive(const char** path) const;
    // The disk's path of names below the root of the disk in the drive.
    std::string host_of(int drive, const std::vector<std::string>& names) const;
    // The DOS path of a host path inside the disk in some drive.
    int host_to_dos(const char* host_path, std::string* text) const;

  private:
    void read_environment(const std::function<const char*(const char*)>& get_env,
                          std::vector<std::vector<std::string>>* roots) const;
    bool choose_start(std::vector<std::vector<std::string>>* roots, std::string* problem);
    void make_disks(const std::vector<std::vector<std::string>>& roots);
    void report(int drive);

    Drive drives_[DRIVE_COUNT];
    int current_drive_ = 2;
    std::string host_cwd_;
    DriveTestHooks* test_ = nullptr;
};

}  // namespace dos
