// The drive settings as the people who set them see them: the text of the
// mapping in force for --help, and warnings about variables that look like
// drive settings but are none, or are spelt unusually.
#pragma once

#include <string>
#include <vector>

#include "platform/linux/drive_map.h"

namespace dos {

// One line per drive set, A to Z: its directory, or for a drive with a
// changer (a value with ':') its disks; then the directories left out and
// why. When nothing is set, says that C: is the current directory.
std::string drive_mapping_text(const std::vector<DriveSetting>& settings);

// The settings of an environment (NAME=value entries, the first of a name
// counting, as getenv) read as the drive layer reads them, relative values
// against host_cwd.
std::vector<DriveSetting> settings_of_environment(char* const* environment,
                                                  const std::string& host_cwd);

// A warning line ("NAME: value: reason") for each variable that looks like
// a drive setting but is none (DOS_DRIVEA, DOS_DRIVE_AB), and for each set
// by its lower-case letter (DOS_DRIVE_a), which works but is unusual.
std::vector<std::string> drive_variable_warnings(char* const* environment);

}  // namespace dos
