// Cross-linked clusters: those two chains of the disk share. Found once
// when a volume opens; from then on a walk through one of them fails.
#include <cstring>

#include "platform/core/fat_chain.h"

namespace fat {

namespace {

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

// Whether a subdirectory entry leads back into the directory that holds it
// or one above it (passed: their first clusters, depth of them).
bool leads_back(const Entry& entry, const uint32_t* passed, int depth) {
    if ((entry.attributes & ATTR_DIRECTORY) == 0) return false;
    for (int k = 0; k < depth; ++k)
        if (passed[k] == entry.first_cluster) return true;
    return false;
}

// Marks the chains of a directory's entries, then walks its subdirectories
// (each once: one whose first cluster was met before is not walked again).
// An entry that leads back up the path is damage of that entry alone, not
// a second chain through its directory's clusters: it is left unmarked.
void mark_directory(Volume& volume, uint32_t* passed, int depth) {
    uint32_t directory = passed[depth - 1];
    uint32_t slot = 0;
    Entry entry;
    while (read_dir(volume, directory, slot, entry) == 1) {
        if (entry.first_cluster < 2 || leads_back(entry, passed, depth)) continue;
        bool fresh = mark_chain(volume, entry.first_cluster);
        if (fresh && (entry.attributes & ATTR_DIRECTORY) != 0 && depth < MAX_PATH_DEPTH) {
            passed[depth] = entry.first_cluster;
            mark_directory(volume, passed, depth + 1);
        }
    }
}

}  // namespace

void find_shared_clusters(Volume& volume) {
    size_t bytes = (volume.geometry.cluster_count + 2 + 7) / 8;
    std::memset(volume.used, 0, bytes);
    std::memset(volume.shared, 0, bytes);
    volume.shared_known = false;
    forget_walks(volume);
    uint32_t passed[MAX_PATH_DEPTH + 1] = {ROOT};
    mark_directory(volume, passed, 1);
    // The chains were checked without the shared clusters: check them again.
    forget_walks(volume);
    volume.shared_known = true;
}

}  // namespace fat
