// A reader of FAT12 and FAT16 disk images (floppy images, floppy devices).
// It touches the image only through a read callback, so the same code reads
// a file, a block device or bytes in memory:
//
//   fat::MemoryImage memory{bytes, size};
//   fat::Volume* volume = new fat::Volume;
//   if (fat::open_volume(*volume, fat::memory_source(memory)) == fat::OK) {
//       fat::Entry entry;
//       uint32_t slot = 0;
//       while (fat::read_dir(*volume, fat::ROOT, slot, entry) == 1) ...
//       if (fat::find_entry(*volume, "\\QV\\DESIGN.PAR", entry) == fat::OK)
//           fat::read_file(*volume, entry, 0, buffer, sizeof buffer);
//   }
//
// Damage in the image (chains that loop, leave the file system, share
// clusters with another chain or are shorter than the file; impossible
// geometry) gives a negative result for the call that meets it and leaves
// the rest of the disk readable; nothing is read outside the image and
// every walk is bounded by the size of the file system. Opening reads the
// first FAT whole (one read; a FAT that cannot be read so is read a sector
// at a time as it is needed) and walks every directory once to find the
// shared clusters. Between calls the volume keeps what opening found and
// what reading has met: the FAT, where the last few chains read stand (a
// chain is checked once, then a read or a listing that goes on from where
// the last one stopped takes up the walk there) and the last block of
// directory entries read. The image must not change under an open volume:
// after a disk swap open it again (the caller tells disks apart: two made
// from one blank master share their boot sector and serial number).
#pragma once

#include <cstddef>
#include <cstdint>

namespace fat {

// Results. Calls returning a count give it as a non-negative value instead.
constexpr int OK = 0;
constexpr int NOT_FAT = -1;         // the first sector is no FAT12/FAT16 boot sector
constexpr int IO_ERROR = -2;        // the read callback failed or came up short
constexpr int BAD_GEOMETRY = -3;    // the boot sector's regions cannot be right
constexpr int BAD_CHAIN = -4;       // a cluster chain loops, leaves the disk or is short
constexpr int NOT_FOUND = -5;       // the last part of a path names nothing
constexpr int PATH_NOT_FOUND = -6;  // a directory part of a path names no directory
constexpr int NOT_A_FILE = -7;      // a directory given where a file is needed

// Directory entry attributes.
constexpr uint8_t ATTR_READ_ONLY = 0x01;
constexpr uint8_t ATTR_HIDDEN = 0x02;
constexpr uint8_t ATTR_SYSTEM = 0x04;
constexpr uint8_t ATTR_VOLUME_LABEL = 0x08;
constexpr uint8_t ATTR_DIRECTORY = 0x10;
constexpr uint8_t ATTR_ARCHIVE = 0x20;
constexpr uint8_t ATTR_LONG_NAME = 0x0F;

// The first cluster that stands for the root directory.
constexpr uint32_t ROOT = 0;

constexpr int MAX_SECTOR = 4096;
// FAT16 ends below 65525 clusters; with the two reserved entries this
// many bits cover every cluster number.
constexpr uint32_t MAX_CLUSTERS = 65536;
// The largest FAT that is read whole: two bytes for each cluster number.
constexpr uint32_t MAX_FAT_BYTES = MAX_CLUSTERS * 2;
// The chains whose walks the volume keeps, and its block of directory bytes.
constexpr int CHAIN_CURSORS = 8;
// DOS paths hold at most 64 characters, so no deeper directories exist.
constexpr int MAX_PATH_DEPTH = 32;
constexpr uint32_t DIRECTORY_BLOCK = 16384;

// Reads count bytes at offset into buffer; the number of bytes read, fewer
// at the end of the image, or -1 on failure.
using ReadFn = long (*)(void* context, uint64_t offset, void* buffer, unsigned long count);

// The image size of a source that cannot tell it (a device).
constexpr uint64_t SIZE_UNKNOWN = ~uint64_t{0};

struct Source {
    ReadFn read = nullptr;
    void* context = nullptr;
    uint64_t size = SIZE_UNKNOWN;  // the image size in bytes
};

// The boot sector's layout of the disk, in bytes where it says so.
struct Geometry {
    uint32_t bytes_per_sector = 0;
    uint32_t sectors_per_cluster = 0;
    uint32_t reserved_sectors = 0;
    uint32_t fat_count = 0;
    uint32_t root_entries = 0;
    uint8_t media = 0;
    uint32_t total_sectors = 0;
    uint32_t fat_sectors = 0;
    uint64_t fat_offset = 0;   // of the first FAT
    uint64_t root_offset = 0;  // of the root directory
    uint64_t data_offset = 0;  // of cluster 2
    uint32_t cluster_bytes = 0;
    uint32_t cluster_count = 0;  // clusters 2 .. cluster_count + 1 exist
    int fat_bits = 0;            // 12 or 16
    bool has_serial = false;     // an extended boot signature 0x29 is present
    uint32_t serial = 0;         // the volume serial number, for telling disks apart
};

// One chain as the reader has checked it, and where a walk along it stands
// (kept in the volume between calls).
struct ChainCursor {
    uint32_t first = 0;   // the chain's first cluster; 0 for a free cursor
    uint32_t length = 0;  // the clusters met before the chain's end or damage
    int ending = OK;      // OK: the chain ends after them; else the damage met
    uint32_t index = 0;   // the cluster the walk stands on, its place from 0
    uint32_t cluster = 0;
    uint32_t used = 0;  // when last used, so that the oldest is replaced
};

// An open image: its source, its geometry and the reader's fixed buffers.
// About 190 KiB; keep it on the heap or in a long-lived object.
struct Volume {
    Source source;
    Geometry geometry;
    uint8_t fat[MAX_FAT_BYTES];  // the first FAT, when fat_loaded
    bool fat_loaded = false;
    uint8_t fat_sector[MAX_SECTOR];  // else one cached sector of it
    int64_t fat_sector_number = -1;  // which, or -1
    ChainCursor cursors[CHAIN_CURSORS];
    uint32_t cursor_clock = 0;
    uint8_t directory_block[DIRECTORY_BLOCK];  // directory entries as read
    uint64_t block_offset = 0;                 // the image offset of its first byte
    uint32_t block_length = 0;                 // 0: none
    uint8_t visited[MAX_CLUSTERS / 8];         // the clusters one chain walk has met
    uint8_t used[MAX_CLUSTERS / 8];            // the clusters some chain holds
    uint8_t shared[MAX_CLUSTERS / 8];          // the clusters two chains hold (cross-linked)
    bool shared_known = false;                 // shared is filled in
};

// One entry of a directory as DOS shows it.
struct Entry {
    char name[13] = {};  // "NAME.EXT" or "NAME", as stored (upper case)
    uint8_t attributes = 0;
    uint16_t time = 0;  // DOS time word: hours << 11 | minutes << 5 | seconds / 2
    uint16_t date = 0;  // DOS date word: (year - 1980) << 9 | month << 5 | day
    uint32_t size = 0;
    uint32_t first_cluster = 0;  // ROOT for the root directory
    uint32_t slot = 0;           // the entry's place in its directory
};

// Checks a first sector (length bytes) for a FAT12/FAT16 boot sector and
// works out the layout. image_size SIZE_UNKNOWN skips the check against the
// image.
// OK, NOT_FAT or BAD_GEOMETRY.
int parse_boot_sector(const uint8_t* sector, size_t length, uint64_t image_size, Geometry& out);

// Reads the boot sector through the source and makes the volume ready:
// it also walks every directory once to find the clusters that two chains
// share, so that each chain through such a cluster gives BAD_CHAIN.
// OK, NOT_FAT, BAD_GEOMETRY or IO_ERROR.
int open_volume(Volume& volume, const Source& source);

// The next entry of a directory (ROOT or a directory's first cluster) at or
// after slot; on 1 the entry is filled and slot moved past it. 0 at the end
// of the directory; BAD_CHAIN or IO_ERROR on damage. Long-name entries,
// deleted entries, the volume label and "." / ".." are passed over.
int read_dir(Volume& volume, uint32_t directory, uint32_t& slot, Entry& out);

// The entry a DOS path names ("\" or "/" between 8.3 parts, a leading "\"
// optional, matched in either case). The root ("" or "\") gives a directory
// entry with an empty name and first cluster ROOT.
// OK, NOT_FOUND, PATH_NOT_FOUND, BAD_CHAIN or IO_ERROR.
int find_entry(Volume& volume, const char* path, Entry& out);

// Up to count bytes of a file from offset, never past its size: the number
// read (0 at or past the end), or BAD_CHAIN, IO_ERROR or NOT_A_FILE. The
// file's whole chain is checked (a chain longer than the size is no damage
// if it ends), so a damaged file fails on every read. The check is made
// once while the chain's cursor is kept; a read after the last one goes on
// from the cluster where that stopped (one further back starts again from
// the first), and clusters that follow one another are read at once.
long read_file(Volume& volume, const Entry& file, uint32_t offset, void* buffer,
               unsigned long count);

// The number of free clusters (FAT entry 0), or IO_ERROR. Multiply by
// geometry.cluster_bytes for bytes.
long free_clusters(Volume& volume);

// The volume label from the root directory ("NAME" with blanks trimmed,
// up to 11 characters) into out (12 bytes): 1 found, 0 none, or negative.
int volume_label(Volume& volume, char* out);

// Bytes in memory as a source.
struct MemoryImage {
    const uint8_t* data = nullptr;
    size_t size = 0;
};
Source memory_source(MemoryImage& image);

}  // namespace fat
