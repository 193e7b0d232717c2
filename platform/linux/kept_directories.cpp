#include "platform/linux/kept_directories.h"

#include <unistd.h>

namespace dos {

void KeptDirectories::keep(const std::string& directory, int fd) {
    Kept* slot = &kept_[0];
    for (Kept& kept : kept_) {
        if (kept.fd >= 0 && kept.path == directory) {
            slot = &kept;
            break;
        }
        if (kept.used < slot->used) slot = &kept;
    }
    if (slot->fd >= 0) ::close(slot->fd);
    slot->path = directory;
    slot->fd = fd;
    slot->used = ++clock_;
}

int KeptDirectories::kept(const std::string& directory) {
    for (Kept& kept : kept_) {
        if (kept.fd >= 0 && kept.path == directory) {
            kept.used = ++clock_;
            return kept.fd;
        }
    }
    return -1;
}

void KeptDirectories::forget_below(const std::string& path) {
    for (Kept& kept : kept_) {
        if (kept.fd < 0 || kept.path.compare(0, path.size(), path) != 0) continue;
        if (kept.path.size() > path.size() && kept.path[path.size()] != '/') continue;
        ::close(kept.fd);
        kept = Kept{};
    }
}

int KeptDirectories::parent(const std::string& path) const {
    return parent_.fd >= 0 && parent_.path == path ? parent_.fd : -1;
}

void KeptDirectories::hold_parent(const std::string& path, int fd) {
    if (parent_.fd >= 0) ::close(parent_.fd);
    parent_.path = path;
    parent_.fd = fd;
}

void KeptDirectories::let_go_of_parent() {
    if (parent_.fd < 0) return;
    ::close(parent_.fd);
    parent_ = Kept{};
}

void KeptDirectories::let_go() {
    for (Kept& kept : kept_) {
        if (kept.fd >= 0) ::close(kept.fd);
        kept = Kept{};
    }
    let_go_of_parent();
}

}  // namespace dos
