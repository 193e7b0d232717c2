#include "platform/linux/host_folders.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace dos {

namespace {

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The names in a host folder, "." and ".." left out; false when it cannot be read.
bool names_in(const std::string& folder, std::vector<std::string>* names) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return false;
    while (struct dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names->push_back(name);
    }
    ::closedir(dir);
    return true;
}

bool is_folder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool holds(const std::string& folder, const std::string& name) {
    std::vector<std::string> names;
    if (!names_in(folder, &names)) return false;
    for (const std::string& entry : names)
        if (::strcasecmp(entry.c_str(), name.c_str()) == 0) return true;
    return false;
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

bool natural_less(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            size_t i_end = i, j_end = j;
            while (i_end < a.size() && is_digit(a[i_end])) ++i_end;
            while (j_end < b.size() && is_digit(b[j_end])) ++j_end;
            std::string x = a.substr(i, i_end - i), y = b.substr(j, j_end - j);
            x.erase(0, std::min(x.find_first_not_of('0'), x.size()));
            y.erase(0, std::min(y.find_first_not_of('0'), y.size()));
            if (x.size() != y.size()) return x.size() < y.size();
            if (x != y) return x < y;
            i = i_end;
            j = j_end;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

int sub_folders_holding(const std::string& host_folder, const std::string& name,
                        std::string* list) {
    list->clear();
    std::vector<std::string> names;
    if (!names_in(host_folder, &names)) return 0;
    std::sort(names.begin(), names.end(), natural_less);
    std::vector<std::string> holding, others;
    for (const std::string& entry : names) {
        std::string path = joined(host_folder, entry);
        if (entry[0] == '.' || !is_folder(path)) continue;
        (holds(path, name) ? holding : others).push_back(path);
    }
    for (const std::vector<std::string>* group : {&holding, &others})
        for (const std::string& path : *group) *list += (list->empty() ? "" : ":") + path;
    return static_cast<int>(holding.size());
}

}  // namespace dos
