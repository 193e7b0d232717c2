#include "tests/support/fat_images.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/fat_image.h"
#include "tests/support/host_files.h"

extern char** environ;

namespace {

// The tool's path: on PATH, or in the system directories mkfs.fat lives in.
std::string tool_path(const std::string& name) {
    return find_tool(name, "/usr/sbin:/sbin:/usr/bin:/bin");
}

// The words of a blank-separated text ("-F 12 -n DISK" is four).
std::vector<std::string> blank_separated(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// Runs a tool with its output thrown away and mtools' geometry check off,
// times in UTC when utc is set; true on status 0.
bool run(const std::string& tool, const std::vector<std::string>& args, bool utc = false) {
    std::string path = tool_path(tool);
    if (path.empty()) return false;
    std::vector<std::string> settings;
    for (char** p = environ; *p != nullptr; ++p) {
        bool replaced = std::strncmp(*p, "MTOOLS_SKIP_CHECK=", 18) == 0 ||
                        (utc && std::strncmp(*p, "TZ=", 3) == 0);
        if (!replaced) settings.push_back(*p);
    }
    settings.push_back("MTOOLS_SKIP_CHECK=1");
    if (utc) settings.push_back("TZ=UTC");
    std::vector<char*> envp;
    for (std::string& setting : settings) envp.push_back(setting.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = args;
    std::vector<char*> argv;
    argv.push_back(path.data());
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    pid_t pid;
    int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// mkfs.fat -C with the options on a new image of kilobytes KiB.
bool format_image(const std::string& path, const std::vector<std::string>& options, int kilobytes,
                  bool utc) {
    unlink(path.c_str());
    std::vector<std::string> args = {"-C"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(path);
    args.push_back(std::to_string(kilobytes));
    return run("mkfs.fat", args, utc);
}

bool put_into(const std::string& image, const std::string& host_path, const std::string& to,
              bool utc) {
    return run("mcopy", {"-i", image, "-s", "-m", "-o", "-Q", host_path, to}, utc);
}

}  // namespace

std::string missing_fat_tools() {
    std::string missing;
    for (const char* tool : {"mkfs.fat", "mcopy", "mattrib", "mmd", "mdel", "mlabel"})
        if (tool_path(tool).empty()) missing += std::string(missing.empty() ? "" : ", ") + tool;
    return missing.empty() ? "" : "not installed: " + missing + " (dosfstools, mtools)";
}

bool make_fat_image(const std::string& path, int kilobytes, int fat_bits, uint32_t serial) {
    char serial_text[16];
    std::snprintf(serial_text, sizeof serial_text, "%08X", serial);
    return format_image(path, {"-F", std::to_string(fat_bits), "-i", serial_text}, kilobytes,
                        false);
}

bool image_put(const std::string& image, const std::string& host_path, const std::string& to) {
    return put_into(image, host_path, to, false);
}

bool image_mkdir(const std::string& image, const std::string& dos_path) {
    return run("mmd", {"-i", image, dos_path});
}

bool image_attrib(const std::string& image, const std::string& flags, const std::string& dos_path) {
    std::vector<std::string> args = {"-i", image};
    for (const std::string& flag : blank_separated(flags)) args.push_back(flag);
    args.push_back(dos_path);
    return run("mattrib", args);
}

bool folder_to_image(const std::string& folder, const std::string& image, uint32_t serial) {
    if (!make_fat_image(image, 1440, 12, serial)) return false;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return false;
    bool ok = true;
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        ok = ok && image_put(image, folder + "/" + name, "::" + name);
    }
    closedir(dir);
    return ok;
}

namespace {

// The image in memory with its volume opened; volume null when it is no disk.
struct RawImage {
    std::string bytes;
    fat::MemoryImage memory;
    std::unique_ptr<fat::Volume> volume = std::make_unique<fat::Volume>();
    explicit RawImage(const std::string& path) : bytes(read_file(path)) {
        memory = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
        if (fat::open_volume(*volume, fat::memory_source(memory)) != fat::OK) volume.reset();
    }
    bool save(const std::string& path) const {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        return static_cast<bool>(out);
    }
    uint32_t fat_entry(uint32_t cluster) const {
        const fat::Geometry& g = volume->geometry;
        auto at = static_cast<size_t>(g.fat_offset);
        auto byte = [this](size_t k) {
            return static_cast<uint32_t>(static_cast<uint8_t>(bytes[k]));
        };
        if (g.fat_bits == 16) return byte(at + cluster * 2) | byte(at + cluster * 2 + 1) << 8;
        size_t p = at + cluster * 3 / 2;
        uint32_t pair = byte(p) | byte(p + 1) << 8;
        return (cluster & 1) != 0 ? pair >> 4 : pair & 0xFFF;
    }
};

std::string parent_of(const std::string& dos_path, std::string* leaf) {
    size_t cut = dos_path.find_last_of('\\');
    *leaf = cut == std::string::npos ? dos_path : dos_path.substr(cut + 1);
    return cut == std::string::npos ? "" : dos_path.substr(0, cut);
}

}  // namespace

long image_first_cluster(const std::string& image, const std::string& dos_path) {
    RawImage raw(image);
    fat::Entry entry;
    if (!raw.volume || fat::find_entry(*raw.volume, dos_path.c_str(), entry) != fat::OK) return -1;
    return static_cast<long>(entry.first_cluster);
}

long image_cluster_offset(const std::string& image, uint32_t cluster) {
    RawImage raw(image);
    if (!raw.volume || cluster < 2) return -1;
    const fat::Geometry& g = raw.volume->geometry;
    return static_cast<long>(g.data_offset + uint64_t{cluster - 2} * g.cluster_bytes);
}

bool image_set_first_cluster(const std::string& image, const std::string& dos_path,
                             uint32_t cluster) {
    RawImage raw(image);
    std::string leaf;
    std::string parent = parent_of(dos_path, &leaf);
    fat::Entry directory, entry;
    if (!raw.volume || fat::find_entry(*raw.volume, parent.c_str(), directory) != fat::OK ||
        fat::find_entry(*raw.volume, dos_path.c_str(), entry) != fat::OK)
        return false;
    const fat::Geometry& g = raw.volume->geometry;
    uint64_t at = 0;
    if (directory.first_cluster == fat::ROOT) {
        at = g.root_offset + uint64_t{entry.slot} * 32;
    } else {
        uint32_t per_cluster = g.cluster_bytes / 32;
        uint32_t current = directory.first_cluster;
        for (uint32_t k = 0; k < entry.slot / per_cluster; ++k) current = raw.fat_entry(current);
        at = g.data_offset + uint64_t{current - 2} * g.cluster_bytes +
             uint64_t{entry.slot % per_cluster} * 32;
    }
    raw.bytes[at + 26] = static_cast<char>(cluster & 0xFF);
    raw.bytes[at + 27] = static_cast<char>(cluster >> 8);
    return raw.save(image);
}

bool image_set_fat(const std::string& image, uint32_t cluster, uint32_t value) {
    RawImage raw(image);
    if (!raw.volume) return false;
    const fat::Geometry& g = raw.volume->geometry;
    for (uint32_t copy = 0; copy < g.fat_count; ++copy) {
        size_t at = static_cast<size_t>(g.fat_offset) + copy * g.fat_sectors * g.bytes_per_sector;
        auto put = [&raw](size_t k, uint32_t word) {
            raw.bytes[k] = static_cast<char>(word & 0xFF);
            raw.bytes[k + 1] = static_cast<char>((word >> 8) & 0xFF);
        };
        if (g.fat_bits == 16) {
            put(at + cluster * 2, value);
            continue;
        }
        size_t p = at + cluster * 3 / 2;
        uint32_t pair = static_cast<uint32_t>(static_cast<uint8_t>(raw.bytes[p]) |
                                              static_cast<uint8_t>(raw.bytes[p + 1]) << 8);
        pair =
            (cluster & 1) != 0 ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | (value & 0xFFF);
        put(p, pair);
    }
    return raw.save(image);
}

bool make_looping_image(const std::string& image, const std::string& scratch) {
    if (!make_fat_image(image, 1440, 12, 0x10091009)) return false;
    auto put = [&](const std::string& to, const std::string& bytes) {
        std::string host = scratch + "/upload";
        return write_file(host, bytes) && image_put(image, host, "::" + to);
    };
    bool ok = put("SIB.TXT", "sibling") && image_mkdir(image, "::SUB") &&
              put("SUB/INNER.TXT", "inner") && image_mkdir(image, "::SUB/LOOP") &&
              image_mkdir(image, "::SUB/DEEP") && put("SUB/DEEP/FILE.TXT", "deep") &&
              image_mkdir(image, "::SUB/DEEP/BACK") && image_mkdir(image, "::SUB2");
    char name[16];
    for (int k = 1; ok && k <= 30; ++k) {
        std::snprintf(name, sizeof name, "SUB2/F%02d.TXT", k);
        ok = put(name, "file " + std::to_string(k));
    }
    ok = ok && put("BAD.TXT", std::string(2000, 'b'));
    long sub = image_first_cluster(image, "SUB");
    long sub2 = image_first_cluster(image, "SUB2");
    long bad = image_first_cluster(image, "BAD.TXT");
    if (!ok || sub < 2 || sub2 < 2 || bad < 2) return false;
    auto first = static_cast<uint32_t>(sub);
    RawImage raw(image);
    if (!raw.volume) return false;
    uint32_t second = raw.fat_entry(static_cast<uint32_t>(sub2));  // SUB2's second cluster
    uint32_t bad_second = raw.fat_entry(static_cast<uint32_t>(bad));
    return image_set_first_cluster(image, "SUB\\LOOP", first) &&
           image_set_first_cluster(image, "SUB\\DEEP\\BACK", first) &&
           image_set_fat(image, second, static_cast<uint32_t>(sub2)) &&
           image_set_fat(image, bad_second, static_cast<uint32_t>(bad));
}

bool overwrite_in_place(const std::string& target, const std::string& source) {
    struct stat before;
    if (stat(target.c_str(), &before) != 0) return false;
    std::string bytes = read_file(source);
    int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    ok = close(fd) == 0 && ok;
    timespec times[2] = {before.st_atim, before.st_mtim};
    return ok && utimensat(AT_FDCWD, target.c_str(), times, 0) == 0;
}

bool make_twin_disks(const std::string& folder) {
    std::string master = folder + "/master.img", first = folder + "/twin1.img",
                second = folder + "/twin2.img", host = folder + "/upload";
    if (!make_fat_image(master, 1440, 12, 0x5A5A5A5A)) return false;
    std::string blank = read_file(master);
    auto put = [&](const std::string& image, const std::string& to, const std::string& bytes) {
        return write_file(host, bytes) && image_put(image, host, "::" + to);
    };
    return write_file(first, blank) && write_file(second, blank) &&
           put(first, "README.TXT", std::string(1500, '1')) && put(first, "ONE.TXT", "one") &&
           put(second, "FILLER.DAT", std::string(4000, 'f')) &&
           put(second, "README.TXT", std::string(1500, '2'));
}

namespace fat_test {

ToolImage::ToolImage() : folder_(make_temp_dir("fat_test")) { image_ = folder_ + "/disk.img"; }

ToolImage::~ToolImage() {
    if (!folder_.empty()) remove_host_tree(folder_);
}

bool ToolImage::format(const std::string& options, int kib) {
    return !folder_.empty() && format_image(image_, blank_separated(options), kib, true);
}

std::string ToolImage::host_file(const std::string& name, const std::string& bytes) {
    std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

bool ToolImage::put(const std::string& dos_path, const std::string& bytes, const char* stamp) {
    std::string host = host_file("upload.bin", bytes);
    if (stamp != nullptr) {
        struct tm fields {};
        if (std::sscanf(stamp, "%d-%d-%d %d:%d:%d", &fields.tm_year, &fields.tm_mon,
                        &fields.tm_mday, &fields.tm_hour, &fields.tm_min, &fields.tm_sec) != 6)
            return false;
        fields.tm_year -= 1900;
        fields.tm_mon -= 1;
        if (!set_host_mtime(host, static_cast<int64_t>(timegm(&fields)), 0)) return false;
    }
    return put_into(image_, host, dos_path, true);
}

bool ToolImage::mtool(const std::string& tool, const std::vector<std::string>& arguments) {
    std::vector<std::string> args = {"-i", image_};
    args.insert(args.end(), arguments.begin(), arguments.end());
    return run(tool, args, true);
}

Bytes ToolImage::bytes() const {
    std::ifstream in(image_, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

OpenImage::OpenImage(Bytes image) : bytes(std::move(image)) { reopen(); }

void OpenImage::reopen() {
    memory.data = bytes.data();
    memory.size = bytes.size();
    opened = fat::open_volume(volume, fat::memory_source(memory));
}

// Every entry of a directory in order; result gets read_dir's last result.
std::vector<fat::Entry> list(fat::Volume& volume, uint32_t directory, int* result) {
    std::vector<fat::Entry> entries;
    uint32_t slot = 0;
    fat::Entry entry;
    int got = 0;
    while ((got = fat::read_dir(volume, directory, slot, entry)) == 1) entries.push_back(entry);
    if (result != nullptr) *result = got;
    return entries;
}

std::vector<std::string> names(const std::vector<fat::Entry>& entries) {
    std::vector<std::string> out;
    for (const fat::Entry& entry : entries) out.push_back(entry.name);
    return out;
}

// The whole file by path, read in pieces; *result gets the total, or the
// negative result of the first failing call (with "" returned).
std::string read_all(fat::Volume& volume, const char* path, long* result) {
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

void put_word(Bytes& b, size_t at, uint32_t value) {
    b[at] = static_cast<uint8_t>(value);
    b[at + 1] = static_cast<uint8_t>(value >> 8);
}

// A blank 1.44 MB FAT12 floppy as mkfs would lay it out.
Bytes blank_floppy() {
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
uint32_t get_fat(const Bytes& b, const fat::Geometry& g, uint32_t cluster) {
    size_t at = static_cast<size_t>(g.fat_offset);
    if (g.fat_bits == 16)
        return static_cast<uint32_t>(b[at + cluster * 2] | b[at + cluster * 2 + 1] << 8);
    size_t p = at + cluster * 3 / 2;
    uint32_t pair = static_cast<uint32_t>(b[p] | b[p + 1] << 8);
    return (cluster & 1) ? pair >> 4 : pair & 0xFFF;
}

void set_fat(Bytes& b, const fat::Geometry& g, uint32_t cluster, uint32_t value) {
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
void put_root_entry(Bytes& b, const fat::Geometry& g, uint32_t slot, const char* name11,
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
void add_root_file(Bytes& b, const fat::Geometry& g, uint32_t slot, const char* name11,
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
std::string pattern_bytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

}  // namespace fat_test
