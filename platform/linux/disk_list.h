// The disks one drive's list names (DOS_DRIVE_A=/srv/set/disk1.img:/srv/set/disk2):
// each entry a folder, a FAT image or device, or a pattern ("/srv/set/disk*")
// that stands for the matching folders and images in natural order
// (disk2 before disk10). An entry that exists as written is taken
// literally, even with '*' or '?' in it.
#pragma once

#include <string>
#include <vector>

namespace dos {

// One entry of a list as the drive takes it: the disk's root (its real
// path), or what was refused and why.
struct ListEntry {
    std::string path;
    std::string refusal;  // empty for a disk in the drive's list
};

// The entries of one list, a pattern's matches in their place; base makes
// relative entries absolute. Refused: a name that names nothing, a file
// that holds no FAT disk, a pattern's match that is neither folder nor
// disk, and a pattern that matches no disk.
std::vector<ListEntry> list_entries(const std::string& list, const std::string& base);

// The matches of a pattern (absolute) in natural order; none when nothing
// matches.
std::vector<std::string> pattern_matches(const std::string& pattern);

// Whether an entry is a pattern: it holds '*' or '?'.
bool is_pattern(const std::string& entry);

}  // namespace dos
