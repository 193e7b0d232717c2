// Disk images for the FAT reader's tests, made with the standard tools
// (mkfs.fat from dosfstools; mcopy, mattrib, mmd, mdel, mlabel from mtools)
// in a temporary folder, and read back into memory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/fat_image.h"

namespace fat_test {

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
