#include "tests/support/fat_images.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/core/fat_image.h"
#include "tests/support/host_files.h"

extern char** environ;

namespace {

// The tool's path: on PATH, or in the system directories mkfs.fat lives in.
std::string tool_path(const std::string& name) {
    return find_tool(name, "/usr/sbin:/sbin:/usr/bin:/bin");
}

// Runs a tool with its output thrown away; true on status 0.
bool run(const std::string& tool, const std::vector<std::string>& args) {
    std::string path = tool_path(tool);
    if (path.empty()) return false;
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    pid_t pid;
    int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string missing_fat_tools() {
    std::string missing;
    for (const char* tool : {"mkfs.fat", "mcopy", "mattrib", "mmd"})
        if (tool_path(tool).empty()) missing += std::string(missing.empty() ? "" : ", ") + tool;
    return missing.empty() ? "" : "not installed: " + missing + " (dosfstools, mtools)";
}

bool make_fat_image(const std::string& path, int kilobytes, int fat_bits, uint32_t serial) {
    unlink(path.c_str());
    char serial_text[16];
    std::snprintf(serial_text, sizeof serial_text, "%08X", serial);
    return run("mkfs.fat", {"-C", "-F", std::to_string(fat_bits), "-i", serial_text, path,
                            std::to_string(kilobytes)});
}

bool image_put(const std::string& image, const std::string& host_path, const std::string& to) {
    return run("mcopy", {"-i", image, "-s", "-m", "-o", "-Q", host_path, to});
}

bool image_mkdir(const std::string& image, const std::string& dos_path) {
    return run("mmd", {"-i", image, dos_path});
}

bool image_attrib(const std::string& image, const std::string& flags, const std::string& dos_path) {
    return run("mattrib", {"-i", image, flags, dos_path});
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
