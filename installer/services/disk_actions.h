// What installing one distribution disk into one target directory does, by
// disk kind.
#pragma once

#include <cstdint>

// Installs the disk in the distribution drive into target_dir (a path on the
// current drive without a trailing backslash). new_install matters only for
// disk 1; metric chooses the metric set-up over the inch one. Returns 0.
int16_t install_disk_contents(int16_t disk_kind, int new_install, const char* target_dir,
                              int metric);

// Makes directory the current directory of the distribution drive ("\PARMS"
// is absolute, "INCH" relative). A missing directory changes nothing.
void change_source_dir(const char* directory);
