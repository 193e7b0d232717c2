// Cross-linked clusters: those two chains of the disk share. Found once
// when a volume opens; from then on a walk through one of them fails.
#include <cstdint>
#include <cstring>

#include "platform/core/fat_chain.h"

namespace fat {

namespace {

// DOS paths hold at most 64 characters, so no deeper directories exist.
constexpr int MAX_DEPTH = 32;

// Marks one chain in volume.used, and in volume.shared each cluster that
// was used already. True when its first cluster was new to the walk.
bool mark_chain(Volume& volume, uint32_t first) {
    ChainWalk walk;
    if (chain_start(walk, volume, first) != OK) return false;
    bool fresh = !bit_set(volume.used, first);
    for (;;) {
        if (bit_set(volume.used, walk.cluster))
            set_bit(volume.shared, walk.cluster);
        else
            set_bit(volume.used, walk.cluster);
        if (chain_next(walk) <= 0) return fresh;
    }
}

// Marks the chains of a directory's entries, then walks its subdirectories
// (each once: one whose first cluster was met before is not walked again).
void mark_directory(Volume& volume, uint32_t directory, int depth) {
    uint32_t slot = 0;
    Entry entry;
    while (read_dir(volume, directory, slot, entry) == 1) {
        if (entry.first_cluster < 2) continue;
        bool fresh = mark_chain(volume, entry.first_cluster);
        if (fresh && (entry.attributes & ATTR_DIRECTORY) != 0 && depth < MAX_DEPTH)
            mark_directory(volume, entry.first_cluster, depth + 1);
    }
}

}  // namespace

void find_shared_clusters(Volume& volume) {
    size_t bytes = (volume.geometry.cluster_count + 2 + 7) / 8;
    std::memset(volume.used, 0, bytes);
    std::memset(volume.shared, 0, bytes);
    volume.shared_known = false;
    forget_walks(volume);
    mark_directory(volume, ROOT, 0);
    // The chains were checked without the shared clusters: check them again.
    forget_walks(volume);
    volume.shared_known = true;
}

}  // namespace fat
