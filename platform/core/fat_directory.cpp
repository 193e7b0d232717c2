// Directories of a FAT12/FAT16 disk: the root region, subdirectory chains,
// the entries as DOS shows them and the lookup of DOS paths.
#include <cstring>

#include "common/text.h"
#include "platform/core/dos_names.h"
#include "platform/core/fat_chain.h"

namespace fat {

namespace {

constexpr int SHOWN = 1;
constexpr int PASSED = 0;
constexpr int END_MARK = -1;

uint16_t word_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// "NAME    EXT" as "NAME.EXT" (blanks trimmed, a leading 0x05 standing for 0xE5).
void entry_name(const uint8_t* raw, char* out) {
    int length = 8;
    while (length > 0 && raw[length - 1] == ' ') --length;
    int at = 0;
    for (int i = 0; i < length; ++i) out[at++] = static_cast<char>(raw[i]);
    if (at > 0 && raw[0] == 0x05) out[0] = static_cast<char>(0xE5);
    int extension = 3;
    while (extension > 0 && raw[8 + extension - 1] == ' ') --extension;
    if (extension > 0) out[at++] = '.';
    for (int i = 0; i < extension; ++i) out[at++] = static_cast<char>(raw[8 + i]);
    out[at] = '\0';
}

bool dot_entry(const uint8_t* raw) {
    return std::memcmp(raw, ".          ", 11) == 0 || std::memcmp(raw, "..         ", 11) == 0;
}

// SHOWN with the entry filled, PASSED for what DOS does not show, END_MARK
// for the entry that ends the directory.
int decode(const uint8_t* raw, uint32_t slot, Entry& out) {
    if (raw[0] == 0x00) return END_MARK;
    uint8_t attributes = raw[11];
    if (raw[0] == 0xE5 || (attributes & 0x3F) == ATTR_LONG_NAME) return PASSED;
    if ((attributes & ATTR_VOLUME_LABEL) != 0 || dot_entry(raw)) return PASSED;
    out = Entry{};
    entry_name(raw, out.name);
    out.attributes = attributes;
    out.time = word_at(raw + 22);
    out.date = word_at(raw + 24);
    out.first_cluster = word_at(raw + 26);
    out.size = static_cast<uint32_t>(word_at(raw + 28) | word_at(raw + 30) << 16);
    out.slot = slot;
    return SHOWN;
}

// The 32 bytes at offset of a directory region whose bytes run on unbroken
// to extent_end: from the directory block, else read with what follows
// into it (or alone, when that larger read fails).
int entry_bytes(Volume& volume, uint64_t offset, uint64_t extent_end, uint8_t* raw) {
    uint64_t block_end = volume.block_offset + volume.block_length;
    if (offset >= volume.block_offset && offset + 32 <= block_end) {
        std::memcpy(raw, volume.directory_block + (offset - volume.block_offset), 32);
        return OK;
    }
    volume.block_length = 0;
    uint64_t length = extent_end - offset;
    if (length > DIRECTORY_BLOCK) length = DIRECTORY_BLOCK;
    auto count = static_cast<unsigned long>(length);
    if (length > 32 && read_exact(volume, offset, volume.directory_block, count) == OK) {
        volume.block_offset = offset;
        volume.block_length = static_cast<uint32_t>(length);
        std::memcpy(raw, volume.directory_block, 32);
        return OK;
    }
    return read_exact(volume, offset, raw, 32);
}

// The raw entry at slot of a directory; 1 read, 0 past the directory's last
// slot, or negative. The subdirectory's chain is followed by its cursor.
int raw_entry(Volume& volume, uint32_t directory, uint32_t slot, uint8_t* raw) {
    const Geometry& g = volume.geometry;
    if (directory == ROOT) {
        if (slot >= g.root_entries) return 0;
        uint64_t end = g.root_offset + uint64_t{g.root_entries} * 32;
        int result = entry_bytes(volume, g.root_offset + uint64_t{slot} * 32, end, raw);
        return result == OK ? 1 : result;
    }
    uint32_t per_cluster = g.cluster_bytes / 32;
    uint32_t index = slot / per_cluster;
    ChainCursor& cursor = chain_cursor(volume, directory);
    // Past the clusters the check met: the end of the directory, or its damage.
    if (index >= cursor.length) return cursor.ending;
    int result = cursor_seek(volume, cursor, index);
    if (result != OK) return result;
    uint64_t offset = cluster_offset(g, cursor.cluster) + uint64_t{slot % per_cluster} * 32;
    uint64_t block_end = volume.block_offset + volume.block_length;
    uint64_t extent_end = offset + 32;  // only needed when the block misses
    if (offset < volume.block_offset || offset + 32 > block_end) {
        uint32_t more = following_clusters(volume, cursor, DIRECTORY_BLOCK / g.cluster_bytes);
        extent_end = cluster_offset(g, cursor.cluster) + uint64_t{more + 1} * g.cluster_bytes;
    }
    result = entry_bytes(volume, offset, extent_end, raw);
    return result == OK ? 1 : result;
}

}  // namespace

int read_dir(Volume& volume, uint32_t directory, uint32_t& slot, Entry& out) {
    uint8_t raw[32];
    // A slot past what a FAT16 directory can hold ends the walk even if the
    // chain were endless (the walk itself is bounded by the cluster count).
    while (slot < MAX_CLUSTERS * 16) {
        int got = raw_entry(volume, directory, slot, raw);
        if (got <= 0) return got;
        int kind = decode(raw, slot, out);
        if (kind == END_MARK) return 0;
        ++slot;
        if (kind == SHOWN) return 1;
    }
    return 0;
}

int volume_label(Volume& volume, char* out) {
    out[0] = '\0';
    uint8_t raw[32];
    for (uint32_t slot = 0;; ++slot) {
        int got = raw_entry(volume, ROOT, slot, raw);
        if (got <= 0) return got;
        if (raw[0] == 0x00) return 0;
        if (raw[0] == 0xE5 || (raw[11] & 0x3F) == ATTR_LONG_NAME) continue;
        if ((raw[11] & ATTR_VOLUME_LABEL) == 0) continue;
        int length = 11;
        while (length > 0 && raw[length - 1] == ' ') --length;
        std::memcpy(out, raw, static_cast<size_t>(length));
        out[length] = '\0';
        return 1;
    }
}

namespace {

bool same_name(const char* part, size_t length, const char* name) {
    if (std::strlen(name) != length) return false;
    for (size_t i = 0; i < length; ++i)
        if (text::ascii_upper(part[i]) != text::ascii_upper(name[i])) return false;
    return true;
}

// The entry of one directory whose name matches part: OK, NOT_FOUND or
// negative on damage.
int find_in(Volume& volume, uint32_t directory, const char* part, size_t length, Entry& out) {
    uint32_t slot = 0;
    Entry entry;
    for (;;) {
        int got = read_dir(volume, directory, slot, entry);
        if (got < 0) return got;
        if (got == 0) return NOT_FOUND;
        if (same_name(part, length, entry.name)) {
            out = entry;
            return OK;
        }
    }
}

bool separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

int find_entry(Volume& volume, const char* path, Entry& out) {
    Entry current;
    current.attributes = ATTR_DIRECTORY;
    current.first_cluster = ROOT;
    // The directories the path went through: an entry that leads back into
    // one of them (itself, its parent) is damage of that entry alone.
    uint32_t passed[MAX_PATH_DEPTH];
    int depth = 0;
    const char* at = path;
    while (separator(*at)) ++at;
    while (*at != '\0') {
        const char* end = at;
        while (*end != '\0' && !separator(*end)) ++end;
        size_t length = static_cast<size_t>(end - at);
        while (separator(*end)) ++end;
        bool last = *end == '\0';
        if ((current.attributes & ATTR_DIRECTORY) == 0) return PATH_NOT_FOUND;
        int result = find_in(volume, current.first_cluster, at, length, current);
        if (result == NOT_FOUND) return last ? NOT_FOUND : PATH_NOT_FOUND;
        if (result != OK) return result;
        if ((current.attributes & ATTR_DIRECTORY) != 0) {
            // A subdirectory entry that points at the root, nowhere, or back
            // at a directory of the path is damage.
            if (current.first_cluster < 2 || depth >= MAX_PATH_DEPTH) return BAD_CHAIN;
            for (int k = 0; k < depth; ++k)
                if (passed[k] == current.first_cluster) return BAD_CHAIN;
            passed[depth++] = current.first_cluster;
        }
        at = end;
    }
    out = current;
    return OK;
}

}  // namespace fat
