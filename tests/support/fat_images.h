// FAT disk images for tests, made with the standard tools: mkfs.fat
// (dosfstools) and mcopy / mattrib / mmd (mtools).
//
//   if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
//   make_fat_image(path, 1440, 12, 0x1234ABCD);
//   image_put(path, host_file, "::SUB/FILE.DAT");   // mtime kept
//   image_attrib(path, "+h", "::SUB/FILE.DAT");
#pragma once

#include <cstdint>
#include <string>

// "" when every tool is there; else which are missing, as a skip reason.
std::string missing_fat_tools();

// A new image of kilobytes KiB with a FAT of fat_bits (12 or 16) bits and
// the volume serial number given.
bool make_fat_image(const std::string& path, int kilobytes, int fat_bits, uint32_t serial);
// Copies a host file or folder (with everything in it) to a path in the
// image ("::NAME", "::SUB/NAME"), keeping the modification times.
bool image_put(const std::string& image, const std::string& host_path, const std::string& to);
bool image_mkdir(const std::string& image, const std::string& dos_path);
// flags as mattrib takes them: "+h", "+s", "+r", "-a".
bool image_attrib(const std::string& image, const std::string& flags, const std::string& dos_path);
// A 1.44 MB floppy image holding what the folder holds.
bool folder_to_image(const std::string& folder, const std::string& image, uint32_t serial);

// The raw editor for damage: an entry's first cluster (and its directory's
// image offset of it), a FAT value set in every FAT. dos_path as the FAT
// reader takes it ("SUB\\INNER.TXT"). -1 / false when it is not there.
long image_first_cluster(const std::string& image, const std::string& dos_path);
bool image_set_first_cluster(const std::string& image, const std::string& dos_path,
                             uint32_t cluster);
bool image_set_fat(const std::string& image, uint32_t cluster, uint32_t value);
// The image offset of a cluster's first byte, or -1.
long image_cluster_offset(const std::string& image, uint32_t cluster);

// A floppy with damaged directories and sound entries beside them:
//   SIB.TXT "sibling"; SUB\INNER.TXT "inner"; SUB\LOOP (its first cluster
//   SUB's own); SUB\DEEP\FILE.TXT "deep"; SUB\DEEP\BACK (pointing at
//   SUB, DEEP's parent); SUB2 holding F01.TXT .. F30.TXT ("file N") filling
//   two clusters whose chain loops back to its first; BAD.TXT (2000 bytes)
//   whose chain loops. scratch: a folder for the host files.
bool make_looping_image(const std::string& image, const std::string& scratch);

// Writes the bytes of source over target in place (as dd conv=notrunc
// does), then puts target's old access and modification times back (as
// touch -r does): only its change time shows the write.
bool overwrite_in_place(const std::string& target, const std::string& source);

// Two floppies made from one blank master (one boot sector, one serial
// number, as dd copies of a master are), in folder as twin1.img and
// twin2.img: the first holds README.TXT (1,500 bytes of '1') and ONE.TXT;
// the second FILLER.DAT (4,000 bytes of 'f', in the clusters the first's
// README.TXT has) and README.TXT (1,500 bytes of '2').
bool make_twin_disks(const std::string& folder);
