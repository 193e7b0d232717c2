#include "platform/linux/host_disk_context.h"

#include <limits.h>
#include <stdlib.h>

#include <cstring>

#include "platform/core/dos_paths.h"

namespace dos {

HostDiskContext::HostDiskContext(const std::vector<std::vector<std::string>>& roots) {
    for (size_t d = 0; d < roots.size(); ++d) {
        for (const std::string& root : roots[d]) {
            root_paths_.push_back({root, static_cast<int>(d)});
            real_roots_.push_back(canonical(root));
            struct stat st;
            if (::stat(root.c_str(), &st) == 0) {
                root_ids_.push_back({st.st_dev, st.st_ino, static_cast<int>(d)});
                root_inodes_.insert(st.st_ino);
            }
        }
    }
}

bool HostDiskContext::other_root(int drive, const struct stat& st) const {
    for (const RootId& id : root_ids_)
        if (id.device == st.st_dev && id.inode == st.st_ino && id.drive != drive) return true;
    return false;
}

// A root given for two drives belongs to the first.
bool HostDiskContext::other_root_path(int drive, const std::string& directory,
                                      const char* name) const {
    for (const RootPath& root : root_paths_)
        if (is_joined(root.path, directory, name)) return root.drive != drive;
    return false;
}

bool HostDiskContext::foreign_root(int drive, int dir_fd, const std::string& directory,
                                   const char* name, ino_t inode) const {
    if (other_root_path(drive, directory, name)) return true;
    if (root_inodes_.count(inode) == 0) return false;
    struct stat st;
    if (::fstatat(dir_fd, name, &st, 0) != 0) return false;
    return other_root(drive, st);
}

bool HostDiskContext::foreign_root(int drive, const std::string& directory, const char* name,
                                   const struct stat& st) const {
    return other_root_path(drive, directory, name) || other_root(drive, st);
}

void HostDiskContext::hold(DescriptorHolder* holder) const {
    if (holder_ == holder) return;
    if (holder_ != nullptr) holder_->let_go_of_directories();
    holder_ = holder;
}

void HostDiskContext::release(DescriptorHolder* holder) const {
    if (holder_ == holder) holder_ = nullptr;
}

bool HostDiskContext::let_go() const {
    if (holder_ == nullptr) return false;
    holder_->let_go_of_directories();
    holder_ = nullptr;
    return true;
}

std::shared_ptr<const HostDiskContext> make_host_disk_context(
    const std::vector<std::vector<std::string>>& roots) {
    return std::make_shared<const HostDiskContext>(roots);
}

bool is_joined(const std::string& path, const std::string& directory, const char* name) {
    size_t length = std::strlen(name);
    size_t at = directory.size();
    if (directory.empty() || directory.back() != '/') ++at;  // join puts a slash between
    if (path.size() != at + length || path.compare(0, directory.size(), directory) != 0)
        return false;
    if (at > directory.size() && path[directory.size()] != '/') return false;
    return path.compare(at, length, name) == 0;
}

std::string canonical(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
    return path;
}

std::string real_path(const std::string& path, const std::string& base) {
    std::string joined = !path.empty() && path[0] == '/' ? path : base + "/" + path;
    char resolved[PATH_MAX];
    if (::realpath(joined.c_str(), resolved) != nullptr) return resolved;
    return normalize(joined);
}

}  // namespace dos
