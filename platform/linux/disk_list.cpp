#include "platform/linux/disk_list.h"

#include <errno.h>
#include <glob.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/core/dos_paths.h"
#include "platform/core/natural_order.h"
#include "platform/linux/host_directory_disk.h"
#include "platform/linux/image_disk.h"

namespace dos {

namespace {

// Why a disk of that kind cannot be in a drive; "" when it can.
std::string refusal_of(const std::string& path, DiskKind kind) {
    if (kind == DiskKind::FOLDER || kind == DiskKind::IMAGE) return "";
    if (kind == DiskKind::NONE) return "not a directory or disk image";
    struct stat st;
    return ::stat(path.c_str(), &st) != 0 ? std::strerror(errno) : "cannot be read";
}

void add_pattern(const std::string& pattern, std::vector<ListEntry>* entries) {
    bool any = false;
    for (const std::string& match : pattern_matches(pattern)) {
        DiskKind kind = disk_kind(match);
        bool disk = kind == DiskKind::FOLDER || kind == DiskKind::IMAGE;
        entries->push_back({disk ? real_path(match, "/") : match, disk ? "" : "not a disk"});
        any = any || disk;
    }
    if (!any) entries->push_back({pattern, "no disk matches"});
}

void add_entry(const std::string& entry, const std::string& base, std::vector<ListEntry>* entries) {
    std::string path = absolute(entry, base);
    DiskKind kind = disk_kind(path);
    if (kind == DiskKind::MISSING && is_pattern(entry)) return add_pattern(path, entries);
    // Links and ".." are followed as the host follows them.
    std::string real = real_path(entry, base);
    entries->push_back({real, refusal_of(real, disk_kind(real))});
}

}  // namespace

bool is_pattern(const std::string& entry) { return entry.find_first_of("*?") != std::string::npos; }

std::vector<std::string> pattern_matches(const std::string& pattern) {
    std::vector<std::string> matches;
    glob_t found{};
    if (::glob(pattern.c_str(), GLOB_NOSORT, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; ++i) matches.emplace_back(found.gl_pathv[i]);
    }
    ::globfree(&found);
    std::sort(matches.begin(), matches.end(), [](const std::string& a, const std::string& b) {
        return natural_compare(a.c_str(), b.c_str()) < 0;
    });
    return matches;
}

std::vector<ListEntry> list_entries(const std::string& list, const std::string& base) {
    std::vector<ListEntry> entries;
    size_t at = 0;
    while (at <= list.size()) {
        size_t end = list.find(':', at);
        if (end == std::string::npos) end = list.size();
        if (end > at) add_entry(list.substr(at, end - at), base, &entries);
        at = end + 1;
    }
    return entries;
}

}  // namespace dos
