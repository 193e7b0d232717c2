#include "platform/linux/path_resolver.h"

#include "common/text.h"
#include "platform/core/dos_paths.h"

namespace dos {

namespace {

std::vector<std::string> tokens_of(const char* p) {
    std::vector<std::string> tokens;
    while (*p != '\0') {
        while (text::is_separator(*p)) ++p;
        const char* start = p;
        while (*p != '\0' && !text::is_separator(*p)) ++p;
        if (p > start) tokens.emplace_back(start, p);
    }
    return tokens;
}

// The upper case of a name as given, if it is a DOS name.
bool dos_upper(const std::string& given, char* upper) {
    std::string name = strip_trailing_dot(given);
    return name_valid(name.c_str(), name.size()) &&
           upper_name(name.c_str(), name.size(), upper, NAME_SIZE);
}

}  // namespace

Place PathResolver::place(int drive, const std::vector<std::string>& names) const {
    return {drive, &drives_.drive(drive).inserted(), drives_.host_of(drive, names)};
}

int PathResolver::enter(const std::string& token, Place* at, std::vector<std::string>* names) {
    if (token == ".") return 0;
    if (token == "..") {
        if (!names->empty()) names->pop_back();  // never above the drive's root
        at->directory = drives_.host_of(at->drive, *names);
        return 0;
    }
    char upper[NAME_SIZE];
    if (!dos_upper(token, upper)) return ERR_PATH_NOT_FOUND;
    Entry entry;
    int error;
    if (!cache_.lookup(*at, upper, &entry, &error)) {
        // A directory that cannot be read is no missing one.
        return cannot_be_read(error) ? error : ERR_PATH_NOT_FOUND;
    }
    if (!entry.directory) return ERR_PATH_NOT_FOUND;
    names->push_back(entry.host_name);
    at->directory = join(at->directory, entry.host_name);
    return 0;
}

int PathResolver::resolve(const char* path, bool with_leaf, Resolved* out) {
    if (path == nullptr) return ERR_PATH_NOT_FOUND;
    const char* p = path;
    int drive = drives_.parse_drive(&p);
    if (drive < 0) return drive;
    std::vector<std::string> names;
    if (!text::is_separator(*p)) names = drives_.drive(drive).current;
    std::vector<std::string> tokens = tokens_of(p);
    out->leaf.clear();
    out->leaf_valid = false;
    out->leaf_upper[0] = '\0';
    if (with_leaf && !tokens.empty() && tokens.back() != "." && tokens.back() != "..") {
        out->leaf = tokens.back();
        tokens.pop_back();
    }
    Place at = place(drive, names);
    for (const std::string& token : tokens) {
        int result = enter(token, &at, &names);
        if (result < 0) return result;
    }
    if (!out->leaf.empty()) out->leaf_valid = dos_upper(out->leaf, out->leaf_upper);
    out->directories = std::move(names);
    out->place = std::move(at);
    return 0;
}

}  // namespace dos
