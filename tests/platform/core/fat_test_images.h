// Disk images for the FAT reader's tests: made with the standard tools
// (mkfs.fat from dosfstools; mcopy, mattrib, mmd, mdel, mlabel from mtools)
// in a temporary folder and read back into memory, or built by hand from a
// blank floppy for what the tools do not make.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/fat_image.h"

namespace fat_test {

using Bytes = std::vector<uint8_t>;

// Runs a shell command with sbin on the path, mtools' geometry check off
// and times in UTC; true when it exits with 0.
inline bool shell(const std::string& command) {
    std::string line = "(export PATH=\"$PATH:/usr/sbin:/sbin\" MTOOLS_SKIP_CHECK=1 TZ=UTC; " +
                       command + ") >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

inline bool tools_present() {
    static const bool present = shell(
        "command -v mkfs.fat && command -v mcopy && command -v mattrib && "
        "command -v mmd && command -v mdel && command -v mlabel");
    return present;
}

#define SKIP_WITHOUT_FAT_TOOLS()    \
    if (!fat_test::tools_present()) \
    GTEST_SKIP() << "needs mkfs.fat (dosfstools) and mcopy/mattrib/mmd/mdel/mlabel (mtools)"

inline std::string shell_quoted(const std::string& text) { return "'" + text + "'"; }

// A temporary folder with one image in it, removed at the end.
class ToolImage {
  public:
    ToolImage() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/fat_test_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) != nullptr) folder_ = buffer.data();
        image_ = folder_ + "/disk.img";
    }
    ~ToolImage() {
        if (!folder_.empty()) shell("rm -rf " + shell_quoted(folder_));
    }
    ToolImage(const ToolImage&) = delete;
    ToolImage& operator=(const ToolImage&) = delete;

    const std::string& path() const { return image_; }
    const std::string& folder() const { return folder_; }

    // mkfs.fat with the options on a new image of kib KiB.
    bool format(const std::string& options, int kib) {
        return shell("mkfs.fat -C " + options + " " + shell_quoted(image_) + " " +
                     std::to_string(kib));
    }
    // A host file in the folder with these bytes; its path.
    std::string host_file(const std::string& name, const std::string& bytes) {
        std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Copies bytes into the image as dos_path ("::/QV/A.TXT"), keeping the
    // host file's time (-m) when stamp is given ("1994-03-15 13:45:22").
    bool put(const std::string& dos_path, const std::string& bytes, const char* stamp = nullptr) {
        std::string host = host_file("upload.bin", bytes);
        if (stamp != nullptr &&
            !shell("touch -d " + shell_quoted(stamp) + " " + shell_quoted(host)))
            return false;
        return mtool("mcopy -o -m", shell_quoted(host) + " " + shell_quoted(dos_path));
    }
    // An mtools command on the image ("mmd", "::/QV").
    bool mtool(const std::string& command, const std::string& arguments) {
        return shell(command + " -i " + shell_quoted(image_) + " " + arguments);
    }
    std::vector<uint8_t> bytes() const {
        std::ifstream in(image_, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
    }

  private:
    std::string folder_;
    std::string image_;
};

// An image in memory, opened.
struct OpenImage {
    std::vector<uint8_t> bytes;
    fat::MemoryImage memory;
    fat::Volume volume;
    int opened = fat::NOT_FAT;

    explicit OpenImage(std::vector<uint8_t> image) : bytes(std::move(image)) { reopen(); }
    OpenImage(const OpenImage&) = delete;
    OpenImage& operator=(const OpenImage&) = delete;
    void reopen() {
        memory.data = bytes.data();
        memory.size = bytes.size();
        opened = fat::open_volume(volume, fat::memory_source(memory));
    }
};

// Every entry of a directory in order; result gets read_dir's last result.
inline std::vector<fat::Entry> list(fat::Volume& volume, uint32_t directory,
                                    int* result = nullptr) {
    std::vector<fat::Entry> entries;
    uint32_t slot = 0;
    fat::Entry entry;
    int got = 0;
    while ((got = fat::read_dir(volume, directory, slot, entry)) == 1) entries.push_back(entry);
    if (result != nullptr) *result = got;
    return entries;
}

inline std::vector<std::string> names(const std::vector<fat::Entry>& entries) {
    std::vector<std::string> out;
    for (const fat::Entry& entry : entries) out.push_back(entry.name);
    return out;
}

// The whole file by path, read in pieces; *result gets the total, or the
// negative result of the first failing call (with "" returned).
inline std::string read_all(fat::Volume& volume, const char* path, long* result) {
    fat::Entry entry;
    int found = fat::find_entry(volume, path, entry);
    *result = found;
    if (found != fat::OK) return "";
    std::string text;
    std::vector<char> piece(65536);
    for (;;) {
        long got = fat::read_file(volume, entry, static_cast<uint32_t>(text.size()), piece.data(),
                                  piece.size());
        if (got < 0) {
            *result = got;
            return "";
        }
        if (got == 0) break;
        text.append(piece.data(), static_cast<size_t>(got));
    }
    *result = static_cast<long>(text.size());
    return text;
}

// Hand-built images.

inline void put_word(Bytes& b, size_t at, uint32_t value) {
    b[at] = static_cast<uint8_t>(value);
    b[at + 1] = static_cast<uint8_t>(value >> 8);
}

// A blank 1.44 MB FAT12 floppy as mkfs would lay it out.
inline Bytes blank_floppy() {
    Bytes b(1474560, 0);
    const uint8_t jump[] = {0xEB, 0x3C, 0x90};
    std::memcpy(b.data(), jump, 3);
    std::memcpy(b.data() + 3, "MSWIN4.1", 8);
    put_word(b, 11, 512);
    b[13] = 1;
    put_word(b, 14, 1);
    b[16] = 2;
    put_word(b, 17, 224);
    put_word(b, 19, 2880);
    b[21] = 0xF0;
    put_word(b, 22, 9);
    put_word(b, 24, 18);
    put_word(b, 26, 2);
    b[38] = 0x29;
    put_word(b, 39, 0xBEEF);
    put_word(b, 41, 0xCAFE);
    std::memcpy(b.data() + 43, "NO NAME    FAT12   ", 19);
    b[510] = 0x55;
    b[511] = 0xAA;
    const uint8_t media[] = {0xF0, 0xFF, 0xFF};
    std::memcpy(b.data() + 512, media, 3);
    std::memcpy(b.data() + 512 + 9 * 512, media, 3);
    return b;
}

// The FAT's value for a cluster, and setting it in every FAT.
inline uint32_t get_fat(const Bytes& b, const fat::Geometry& g, uint32_t cluster) {
    size_t at = static_cast<size_t>(g.fat_offset);
    if (g.fat_bits == 16)
        return static_cast<uint32_t>(b[at + cluster * 2] | b[at + cluster * 2 + 1] << 8);
    size_t p = at + cluster * 3 / 2;
    uint32_t pair = static_cast<uint32_t>(b[p] | b[p + 1] << 8);
    return (cluster & 1) ? pair >> 4 : pair & 0xFFF;
}

inline void set_fat(Bytes& b, const fat::Geometry& g, uint32_t cluster, uint32_t value) {
    for (uint32_t copy = 0; copy < g.fat_count; ++copy) {
        size_t at = static_cast<size_t>(g.fat_offset) + copy * g.fat_sectors * g.bytes_per_sector;
        if (g.fat_bits == 16) {
            put_word(b, at + cluster * 2, value);
            continue;
        }
        size_t p = at + cluster * 3 / 2;
        uint32_t pair = static_cast<uint32_t>(b[p] | b[p + 1] << 8);
        pair = (cluster & 1) ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | (value & 0xFFF);
        put_word(b, p, pair);
    }
}

// A raw root entry at slot (name11: the 11 stored name bytes).
inline void put_root_entry(Bytes& b, const fat::Geometry& g, uint32_t slot, const char* name11,
                           uint8_t attributes, uint32_t first_cluster, uint32_t size) {
    size_t at = static_cast<size_t>(g.root_offset) + slot * 32;
    std::memcpy(b.data() + at, name11, 11);
    b[at + 11] = attributes;
    put_word(b, at + 26, first_cluster);
    put_word(b, at + 28, size);
    put_word(b, at + 30, size >> 16);
}

// Writes a file into the root of a blank image: entry at slot, clusters in
// order, contents.
inline void add_root_file(Bytes& b, const fat::Geometry& g, uint32_t slot, const char* name11,
                          const std::vector<uint32_t>& clusters, const std::string& data) {
    size_t at = static_cast<size_t>(g.root_offset) + slot * 32;
    std::memcpy(b.data() + at, name11, 11);
    b[at + 11] = fat::ATTR_ARCHIVE;
    put_word(b, at + 26, clusters[0]);
    put_word(b, at + 28, static_cast<uint32_t>(data.size()));
    put_word(b, at + 30, static_cast<uint32_t>(data.size() >> 16));
    for (size_t i = 0; i < clusters.size(); ++i) {
        uint32_t next = i + 1 < clusters.size() ? clusters[i + 1] : 0xFFF;
        set_fat(b, g, clusters[i], next);
        size_t offset = i * g.cluster_bytes;
        size_t length = std::min<size_t>(g.cluster_bytes, data.size() - offset);
        std::memcpy(b.data() + g.data_offset + (clusters[i] - 2) * g.cluster_bytes,
                    data.data() + offset, length);
    }
}

// Distinct bytes for each file of the tests (a seeded pattern).
inline std::string pattern_bytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

}  // namespace fat_test
