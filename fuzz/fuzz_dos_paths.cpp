// DOS path resolution over an in-memory disk, and the host path texts
// under it: whatever the path, a resolved directory lies inside its
// drive's root, exists, and names it again when its DOS text is resolved;
// ".." never climbs above a root; the host path texts keep their rules.
//
// Input: the first byte chooses the current directory and whether the last
// name is a leaf; the rest is the path text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/text.h"
#include "platform/core/dos_paths.h"
#include "platform/linux/drive_map.h"
#include "platform/linux/listing_cache.h"
#include "platform/linux/path_resolver.h"

namespace {

using Tree = std::map<std::string, std::vector<dos::DirectoryEntry>>;

dos::DirectoryEntry entry(const char* name, bool directory, bool link = false) {
    dos::DirectoryEntry made{};
    std::snprintf(made.name, sizeof made.name, "%s", name);
    made.directory = directory;
    made.link = link;
    return made;
}

// A disk whose directories are a fixed tree; it takes no changes.
class MemoryDisk : public dos::Disk {
  public:
    MemoryDisk(std::string root, const Tree& tree) : root_(std::move(root)), tree_(tree) {}
    const std::string& root() const override { return root_; }
    int read_directory(const std::string& directory, dos::DirectoryRead* out,
                       std::unique_ptr<dos::OpenDirectory>* keep) override {
        if (keep != nullptr) keep->reset();
        auto found = tree_.find(directory);
        if (found == tree_.end()) return dos::DISK_GONE;
        out->entries = found->second;
        out->stamp = {1, 0};
        return 0;
    }
    int directory_stamp(const std::string& directory, dos::FileTime* stamp) override {
        if (tree_.count(directory) == 0) return dos::DISK_GONE;
        *stamp = {1, 0};
        return 0;
    }
    int status(const std::string&, dos::EntryStatus*) override { return dos::DISK_GONE; }
    int identity(const std::string&, dos::FileIdentity*) override { return dos::DISK_GONE; }
    int open_file(const std::string&, int, std::unique_ptr<dos::DiskFile>*) override {
        return dos::ERR_ACCESS_DENIED;
    }
    int free_space(dos::FreeSpace*) override { return dos::ERR_INVALID_DRIVE; }
    int create_file(const std::string&, std::unique_ptr<dos::DiskFile>*) override {
        return dos::ERR_ACCESS_DENIED;
    }
    int remove_file(const std::string&) override { return dos::ERR_ACCESS_DENIED; }
    int rename(const std::string&, const std::string&) override { return dos::ERR_ACCESS_DENIED; }
    int make_dir(const std::string&) override { return dos::ERR_ACCESS_DENIED; }
    int remove_dir(const std::string&) override { return dos::ERR_ACCESS_DENIED; }
    int sync_directory(const std::string&) override { return 0; }

  private:
    std::string root_;
    const Tree& tree_;
};

const Tree& tree() {
    static const Tree made = {
        {"/mem/c",
         {entry("QV", true), entry("DOS", true), entry("A.DAT", false), entry("lower.txt", false)}},
        {"/mem/c/QV", {entry("LIBRARY", true), entry("sub", true), entry("B.DAT", false)}},
        {"/mem/c/QV/LIBRARY", {entry("C.LIB", false), entry("UP", true, true)}},
        {"/mem/c/QV/LIBRARY/UP", {entry("LIBRARY", true)}},
        {"/mem/c/QV/LIBRARY/UP/LIBRARY", {}},
        {"/mem/c/QV/sub", {}},
        {"/mem/c/DOS", {}},
        {"/", {entry("X", true), entry("Y.DAT", false)}},
        {"/X", {entry("Z.DAT", false)}},
    };
    return made;
}

const char* const ROOTS[] = {"/mem/c", "/"};  // of C: and D:
const int DRIVES[] = {2, 3};

struct Layer {
    dos::DriveMap map;
    dos::ListingCache cache{nullptr};
    dos::PathResolver paths{map, cache};
    Layer() {
        for (int i = 0; i < 2; ++i)
            map.drive(DRIVES[i]).disks.push_back(std::make_unique<MemoryDisk>(ROOTS[i], tree()));
        map.set_current_drive(2);
    }
};

const char* root_of(int drive) { return drive == 2 ? ROOTS[0] : ROOTS[1]; }

void check_resolved(Layer& layer, const dos::Resolved& where, bool with_leaf) {
    int drive = where.place.drive;
    if (drive != 2 && drive != 3) std::abort();
    if (where.place.disk != &layer.map.drive(drive).inserted()) std::abort();
    if (where.place.directory != layer.map.host_of(drive, where.directories)) std::abort();
    std::string rest;
    if (!dos::holds(root_of(drive), where.place.directory, &rest)) std::abort();
    if (dos::split_host(rest) != where.directories) std::abort();
    for (const std::string& name : where.directories)
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
            std::abort();
    if (tree().count(where.place.directory) == 0) std::abort();  // an existing directory
    if (!with_leaf && !where.leaf.empty()) std::abort();
    for (char c : where.leaf)
        if (text::is_separator(c)) std::abort();
    if (where.leaf_valid && std::strlen(where.leaf_upper) > 12) std::abort();
    // The directory's DOS text names it again, from any current directory.
    dos::Resolved again;
    std::string text = dos::dos_path_text(drive, where.directories);
    if (layer.paths.resolve(text.c_str(), false, &again) != 0) std::abort();
    if (again.place.drive != drive || again.directories != where.directories) std::abort();
}

// The host path texts: normalized paths are absolute, without "." and ".."
// and doubled slashes, and stay as they are; a held path is its root and
// the rest.
void check_host_texts(const std::string& text) {
    std::string normal = dos::normalize("/" + text);
    if (normal.empty() || normal[0] != '/') std::abort();
    if (normal.size() > 1 && normal.back() == '/') std::abort();
    if (normal.find("//") != std::string::npos) std::abort();
    for (const std::string& part : dos::split_host(normal.substr(1)))
        if (part == "." || part == "..") std::abort();
    if (dos::normalize(normal) != normal) std::abort();
    if (text[0] != '/' && dos::absolute(text, "/mem/c") != dos::normalize("/mem/c/" + text))
        std::abort();
    for (const char* root : {"/mem/c", "/"}) {
        std::string rest;
        if (!dos::holds(root, normal, &rest)) continue;
        std::string whole = std::string(root) == "/"
                                ? "/" + rest
                                : std::string(root) + (rest.empty() ? "" : "/" + rest);
        if (whole != normal) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 512) return 0;
    static const std::vector<std::string> CURRENT[] = {
        {}, {"QV"}, {"QV", "LIBRARY"}, {"QV", "sub"}, {"QV", "LIBRARY", "UP", "LIBRARY"}};
    Layer layer;
    unsigned flags = data[0];
    bool with_leaf = (flags & 1) != 0;
    layer.map.drive(2).current = CURRENT[(flags >> 1) % 5];
    if ((flags & 0x10) != 0) layer.map.set_current_drive(3);
    std::string path(reinterpret_cast<const char*>(data + 1), size - 1);
    path = path.substr(0, std::strlen(path.c_str()));  // the text up to a NUL

    dos::Resolved where;
    int result = layer.paths.resolve(path.c_str(), with_leaf, &where);
    if (result == 0) {
        check_resolved(layer, where, with_leaf);
    } else if (result != dos::ERR_PATH_NOT_FOUND && result != dos::ERR_INVALID_DRIVE) {
        std::abort();
    }
    if (!path.empty()) check_host_texts(path);
    return 0;
}
