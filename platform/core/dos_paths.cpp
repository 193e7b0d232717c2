#include "platform/core/dos_paths.h"

#include "common/text.h"
#include "platform/api/dos_api.h"
#include "platform/core/dos_names.h"

namespace dos {

std::string join(const std::string& directory, const std::string& name) {
    if (!directory.empty() && directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

std::string normalize(const std::string& path) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string result;
    for (const std::string& part : parts) result += "/" + part;
    return result.empty() ? "/" : result;
}

std::string absolute(const std::string& path, const std::string& base) {
    if (!path.empty() && path[0] == '/') return normalize(path);
    return normalize(base + "/" + path);
}

bool holds(const std::string& root, const std::string& path, std::string* rest) {
    if (root == "/") {
        *rest = path.size() > 1 ? path.substr(1) : "";
        return path[0] == '/';
    }
    if (path.compare(0, root.size(), root) != 0) return false;
    if (path.size() == root.size()) {
        rest->clear();
        return true;
    }
    if (path[root.size()] != '/') return false;
    *rest = path.substr(root.size() + 1);
    return true;
}

std::vector<std::string> split_host(const std::string& rest) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at < rest.size()) {
        size_t end = rest.find('/', at);
        if (end == std::string::npos) end = rest.size();
        if (end > at) parts.push_back(rest.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

int deepest_root(const std::vector<std::string>& roots, const std::string& path,
                 std::string* rest) {
    int best = -1;
    for (size_t i = 0; i < roots.size(); ++i) {
        std::string below;
        if (!holds(roots[i], path, &below)) continue;
        if (best >= 0 && roots[i].size() <= roots[static_cast<size_t>(best)].size()) continue;
        best = static_cast<int>(i);
        *rest = below;
    }
    return best;
}

std::string strip_trailing_dot(const std::string& name) {
    if (name.size() > 1 && name.back() == '.' && name != "..")
        return name.substr(0, name.size() - 1);
    return name;
}

std::string dos_path_text(int drive, const std::vector<std::string>& names) {
    std::string text;
    text += static_cast<char>('A' + drive);
    text += ":\\";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += '\\';
        for (char c : names[i]) text += text::ascii_upper(c);
    }
    return text;
}

bool path_fits(const std::vector<std::string>& names) {
    size_t length = 3;
    for (const std::string& name : names) length += name.size() + 1;
    return length <= static_cast<size_t>(PATH_TEXT_SIZE - 1);
}

}  // namespace dos
