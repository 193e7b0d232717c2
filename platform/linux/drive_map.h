// The drives: which are mapped, the disks of each (DOS_DRIVE_X names a
// directory, or several separated by ':' for a drive with an automatic
// changer), the disk in each and its current directory, and the current
// drive. At start the deepest root holding the host directory is current.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/disk.h"
#include "platform/linux/host_drives_options.h"

namespace dos {

// A directory of a drive's setting that cannot be a disk, and why.
struct RefusedDisk {
    std::string path;
    std::string reason;
};

// What the environment sets for one drive, as the map reads it.
struct DriveSetting {
    std::string variable;  // the name read (DOS_DRIVE_A or DOS_DRIVE_a); "" when unset
    std::string value;
    std::vector<std::string> roots;    // the disks' directories, in order
    std::vector<RefusedDisk> refused;  // left out: no directory there
};

// The settings of drives A: to Z:, relative directories taken from host_cwd
// (a canonical host path). Reads nothing but the environment and the host's
// answer whether each directory is one.
std::vector<DriveSetting> read_drive_settings(
    const std::function<const char*(const char*)>& get_env, const std::string& host_cwd);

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

    // The warnings of the start, one line each ("DOS_DRIVE_A: /x: No such
    // file or directory; A: is not mapped"), and the first of each drive.
    const std::vector<std::string>& warnings() const { return warnings_; }
    const std::string& refusal(int drive) const { return refusals_[drive]; }

  private:
    void read_environment(const std::function<const char*(const char*)>& get_env,
                          std::vector<std::vector<std::string>>* roots);
    bool choose_start(std::vector<std::vector<std::string>>* roots, std::string* problem);
    void make_disks(const std::vector<std::vector<std::string>>& roots);
    void report(int drive);

    Drive drives_[DRIVE_COUNT];
    int current_drive_ = 2;
    std::string host_cwd_;
    DriveTestHooks* test_ = nullptr;
    std::vector<std::string> warnings_;
    std::string refusals_[DRIVE_COUNT];
};

}  // namespace dos
