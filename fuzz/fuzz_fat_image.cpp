// Fuzz target: arbitrary bytes as a disk image. Opening it, listing every
// directory, looking every entry up by its path and reading every file
// must neither crash nor hang, and must never ask for a byte outside the
// image (the read callback aborts if it does).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/fat_image.h"

namespace {

struct Image {
    const uint8_t* data;
    size_t size;
};

long checked_read(void* context, uint64_t offset, void* buffer, unsigned long count) {
    const Image* image = static_cast<const Image*>(context);
    if (offset > image->size || count > image->size - offset) {
        std::fprintf(stderr, "read outside the image: %llu + %lu of %zu\n",
                     static_cast<unsigned long long>(offset), count, image->size);
        std::abort();
    }
    std::memcpy(buffer, image->data + offset, count);
    return static_cast<long>(count);
}

constexpr int MAX_DEPTH = 8;
constexpr int MAX_ENTRIES = 256;  // a directory
constexpr int MAX_DIRECTORIES = 64;

int directories_seen = 0;
uint8_t piece[4096];

void read_whole(fat::Volume& volume, const fat::Entry& file) {
    // read_file never gives more than the size, which the reader bounds by
    // the clusters of the disk; the pieces still stop on a first error.
    uint32_t offset = 0;
    for (;;) {
        long got = fat::read_file(volume, file, offset, piece, sizeof piece);
        if (got <= 0) return;
        if (got > static_cast<long>(sizeof piece)) std::abort();
        offset += static_cast<uint32_t>(got);
        if (offset > file.size) std::abort();
    }
}

void walk(fat::Volume& volume, uint32_t directory, char* path, size_t length, int depth) {
    if (depth > MAX_DEPTH || ++directories_seen > MAX_DIRECTORIES) return;
    uint32_t slot = 0;
    fat::Entry entry;
    for (int n = 0; n < MAX_ENTRIES && fat::read_dir(volume, directory, slot, entry) == 1; ++n) {
        size_t name_length = std::strlen(entry.name);
        if (name_length > 12) std::abort();
        if (name_length == 0 || length + name_length + 2 > 200) continue;
        path[length] = '\\';
        std::memcpy(path + length + 1, entry.name, name_length + 1);
        // The lookup of the entry's own path finds it, or an earlier entry
        // of the same name (a stored name with a '\' or '/' in it is no
        // such path: it splits there).
        fat::Entry found;
        int result = fat::find_entry(volume, path, found);
        bool plain = std::strpbrk(entry.name, "\\/") == nullptr;
        if (depth == 0 && plain && result == fat::OK && found.slot > entry.slot) std::abort();
        if ((entry.attributes & fat::ATTR_DIRECTORY) != 0) {
            if (entry.first_cluster >= 2)
                walk(volume, entry.first_cluster, path, length + 1 + name_length, depth + 1);
        } else {
            read_whole(volume, entry);
        }
        path[length] = '\0';
    }
}

fat::Volume volume;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Image image{data, size};
    fat::Source source;
    source.read = checked_read;
    source.context = &image;
    source.size = size;
    if (fat::open_volume(volume, source) != fat::OK) return 0;
    char label[12];
    fat::volume_label(volume, label);
    long free = fat::free_clusters(volume);
    if (free > static_cast<long>(volume.geometry.cluster_count)) std::abort();
    char path[256] = "";
    directories_seen = 0;
    walk(volume, fat::ROOT, path, 0, 0);
    return 0;
}
