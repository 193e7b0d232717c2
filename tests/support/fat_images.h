// FAT disk images for tests, the one builder of them all: made with the
// standard tools (mkfs.fat from dosfstools; mcopy, mattrib, mmd, mdel,
// mlabel from mtools) as files, or in a temporary folder and read back into
// memory (fat_test::ToolImage), or built by hand from a blank floppy for
// what the tools do not make; and the reading back of an image in memory.
//
//   if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
//   make_fat_image(path, 1440, 12, 0x1234ABCD);
//   image_put(path, host_file, "::SUB/FILE.DAT");   // mtime kept
//   image_attrib(path, "+h", "::SUB/FILE.DAT");
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/fat_image.h"

// "" when every tool is there; else which are missing, as a skip reason.
std::string missing_fat_tools();

// A new image of kilobytes KiB with a FAT of fat_bits (12 or 16) bits and
// the volume serial number given.
bool make_fat_image(const std::string& path, int kilobytes, int fat_bits, uint32_t serial);
// Copies a host file or folder (with everything in it) to a path in the
// image ("::NAME", "::SUB/NAME"), keeping the modification times.
bool image_put(const std::string& image, const std::string& host_path, const std::string& to);
bool image_mkdir(const std::string& image, const std::string& dos_path);
// flags as mattrib takes them, blank-separated: "+h", "-a +s", "+r".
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

namespace fat_test {

using Bytes = std::vector<uint8_t>;

// A temporary folder with one image in it, removed at the end. The tools
// run on it with times in UTC, so a stamp given to put is the stamp stored.
class ToolImage {
  public:
    ToolImage();
    ~ToolImage();
    ToolImage(const ToolImage&) = delete;
    ToolImage& operator=(const ToolImage&) = delete;

    const std::string& path() const { return image_; }
    const std::string& folder() const { return folder_; }

    // mkfs.fat with the options (blank-separated: "-F 12 -n INSTALL1") on a
    // new image of kib KiB.
    bool format(const std::string& options, int kib);
    // A host file in the folder with these bytes; its path.
    std::string host_file(const std::string& name, const std::string& bytes);
    // Copies bytes into the image as dos_path ("::/QV/A.TXT"), with the
    // modification time stamp when one is given ("1994-03-15 13:45:22").
    bool put(const std::string& dos_path, const std::string& bytes, const char* stamp = nullptr);
    // An mtools command on the image ("mmd", {"::/QV"}).
    bool mtool(const std::string& tool, const std::vector<std::string>& arguments);
    Bytes bytes() const;

  private:
    std::string folder_;
    std::string image_;
};

// An image in memory, opened.
struct OpenImage {
    Bytes bytes;
    fat::MemoryImage memory;
    fat::Volume volume;
    int opened = fat::NOT_FAT;

    explicit OpenImage(Bytes image);
    OpenImage(const OpenImage&) = delete;
    OpenImage& operator=(const OpenImage&) = delete;
    void reopen();
};

// Every entry of a directory in order; result gets read_dir's last result.
std::vector<fat::Entry> list(fat::Volume& volume, uint32_t directory, int* result = nullptr);
std::vector<std::string> names(const std::vector<fat::Entry>& entries);
// The whole file by path, read in pieces; *result gets the total, or the
// negative result of the first failing call (with "" returned).
std::string read_all(fat::Volume& volume, const char* path, long* result);

// Hand-built images.

void put_word(Bytes& b, size_t at, uint32_t value);
// A blank 1.44 MB FAT12 floppy as mkfs would lay it out.
Bytes blank_floppy();
// The FAT's value for a cluster, and setting it in every FAT.
uint32_t get_fat(const Bytes& b, const fat::Geometry& g, uint32_t cluster);
void set_fat(Bytes& b, const fat::Geometry& g, uint32_t cluster, uint32_t value);
// A raw root entry at slot (name11: the 11 stored name bytes).
void put_root_entry(Bytes& b, const fat::Geometry& g, uint32_t slot, const char* name11,
                    uint8_t attributes, uint32_t first_cluster, uint32_t size);
// Writes a file into the root of a blank image: entry at slot, clusters in
// order, contents.
void add_root_file(Bytes& b, const fat::Geometry& g, uint32_t slot, const char* name11,
                   const std::vector<uint32_t>& clusters, const std::string& data);
// Distinct bytes for each file of the tests (a seeded pattern).
std::string pattern_bytes(size_t size, unsigned seed);

}  // namespace fat_test
