// The drive mapping as the environment sets it, as text for --help: one
// line per DOS_DRIVE_<letter> variable, A to Z, with the directories of a
// drive with a changer (the value split on ':') listed as its disks. It reads
// only the environment given, not the drive layer, so it shows what is set
// even where the drive layer would refuse it.
#pragma once

#include <string>

// environment: a null-terminated array of "NAME=value" entries, as environ.
// The first entry of a name counts, as for getenv.
std::string drive_mapping_text(char* const* environment);
