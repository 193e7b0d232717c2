// The disks one drive's list names (DOS_DRIVE_A=/srv/set/disk1.img:/srv/set/disk2):
// each entry a folder, a FAT image or device, or a pattern ("/srv/set/disk*")
// that stands for the matching folders and images in natural order
// (disk2 before disk10). An entry that exists as written is taken
// literally, even with '*' or '?' in it.
#pragma once

#include <string>
#include <vector>

namespace dos {

// The roots of the disks of one list; base makes relative entries absolute.
// A file that holds no FAT disk is left out; a pattern's matches that are
// neither folders nor disks are left out with a warning on stderr, as is a
// pattern that matches no disk. variable names the list in the warnings.
std::vector<std::string> disk_roots(const char* variable, const std::string& list,
                                    const std::string& base);

// The matches of a pattern (absolute) in natural order; none when nothing
// matches.
std::vector<std::string> pattern_matches(const std::string& pattern);

// Whether an entry is a pattern: it holds '*' or '?'.
bool is_pattern(const std::string& entry);

}  // namespace dos
