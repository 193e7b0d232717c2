#include "platform/linux/disk_list.h"

#include <errno.h>
#include <glob.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "platform/core/dos_paths.h"
#include "platform/core/natural_order.h"
#include "platform/linux/host_directory_disk.h"
#include "platform/linux/image_disk.h"

namespace dos {

namespace {

// A one-line warning about a list entry, as the drive layer has no
// diagnostics of its own to go through.
void warn(const char* variable, const std::string& path, const char* reason) {
    std::fprintf(stderr, "%s: %s: %s: %s\n", program_invocation_short_name, variable, path.c_str(),
                 reason);
}

void add_pattern(const char* variable, const std::string& pattern,
                 std::vector<std::string>* roots) {
    size_t before = roots->size();
    for (const std::string& match : pattern_matches(pattern)) {
        DiskKind kind = disk_kind(match);
        if (kind == DiskKind::FOLDER || kind == DiskKind::IMAGE)
            roots->push_back(canonical(match));
        else
            warn(variable, match, "not a disk");
    }
    if (roots->size() == before) warn(variable, pattern, "no disk matches");
}

void add_entry(const char* variable, const std::string& entry, std::vector<std::string>* roots) {
    DiskKind kind = disk_kind(entry);
    if (kind == DiskKind::MISSING && is_pattern(entry)) return add_pattern(variable, entry, roots);
    // A file that is no disk is no disk in the drive; a name that names
    // nothing stays, a disk that cannot be read.
    if (kind != DiskKind::NONE) roots->push_back(canonical(entry));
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

std::vector<std::string> disk_roots(const char* variable, const std::string& list,
                                    const std::string& base) {
    std::vector<std::string> roots;
    size_t at = 0;
    while (at <= list.size()) {
        size_t end = list.find(':', at);
        if (end == std::string::npos) end = list.size();
        if (end > at) add_entry(variable, absolute(list.substr(at, end - at), base), &roots);
        at = end + 1;
    }
    return roots;
}

}  // namespace dos
