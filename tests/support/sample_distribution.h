// The bundled sample distribution: a disk set of each edition and product
// kind, one host directory per disk (disk1/, disk2/, ...), and a mouse
// driver diskette (mouse/), so that a drive with a changer
// (DOS_DRIVE_A=disk1:disk2:...:mouse) installs it in one run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sample {

enum class Edition { DESIGN, ALL, QV };

struct Distribution {
    Edition edition;
    uint16_t kind;  // 8 frame, 16 euro, 24 both (DESIGN: always 24)
};

// The name of a distribution on the command line and as a folder:
// "design", "all-frame", "all-euro", "all-both", "qv-frame", ...
std::string distribution_name(const Distribution& distribution);
// Every distribution the tool builds, in a fixed order.
std::vector<Distribution> every_distribution();
// Parses a name made by distribution_name; false when it names none.
bool parse_distribution(const std::string& name, Distribution* distribution);

struct DiskSet {
    std::vector<std::string> disks;  // host directories, disk 1 first
    std::string mouse_disk;          // the mouse driver diskette
};

// Writes the disk set into root (made if missing; older contents of the
// disk folders are removed). Returns false and sets *error on failure.
bool build_sample_distribution(const std::string& root, const Distribution& distribution,
                               DiskSet* disks, std::string* error);

// The value of DOS_DRIVE_A that holds the whole set: every disk, then the
// mouse diskette (when with_mouse_disk).
std::string changer_drive(const DiskSet& disks, bool with_mouse_disk);

// Key file of disk 1 and the batch program the graphics and 3-D object
// disks carry, by edition.
const char* edition_key_file(Edition edition);
const char* edition_batch_program(Edition edition);

}  // namespace sample
