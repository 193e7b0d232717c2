#include "platform/linux/image_mount.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace dos {

namespace {

long pread_all(int fd, uint64_t offset, void* buffer, unsigned long count) {
    unsigned long done = 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (done < count) {
        ssize_t got = ::pread(fd, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<unsigned long>(got);
    }
    return static_cast<long>(done);
}

long source_read(void* context, uint64_t offset, void* buffer, unsigned long count) {
    return pread_all(static_cast<ImageMount*>(context)->fd, offset, buffer, count);
}

void take_identity(const struct stat& st, ImageMount* mount) {
    mount->device = S_ISBLK(st.st_mode);
    mount->host_device = st.st_dev;
    mount->inode = st.st_ino;
    mount->size = static_cast<int64_t>(st.st_size);
    mount->mtime_seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    mount->mtime_nanoseconds = static_cast<int32_t>(st.st_mtim.tv_nsec);
}

}  // namespace

ImageMount::~ImageMount() {
    if (fd >= 0) ::close(fd);
}

long read_head(int fd, uint8_t* buffer, unsigned long count) {
    return pread_all(fd, 0, buffer, count);
}

std::shared_ptr<ImageMount> mount_image(const std::string& path) {
    auto mount = std::make_shared<ImageMount>();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return mount;
    take_identity(st, mount.get());
    mount->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (mount->fd < 0) return mount;  // a device without a medium, say
    fat::Source source;
    source.read = source_read;
    source.context = mount.get();
    if (S_ISREG(st.st_mode)) {
        source.size = static_cast<uint64_t>(st.st_size);
    } else {
        off_t end = ::lseek(mount->fd, 0, SEEK_END);
        if (end > 0) source.size = static_cast<uint64_t>(end);
    }
    if (read_head(mount->fd, mount->boot, sizeof mount->boot) < 0) return mount;
    mount->opened = fat::open_volume(mount->volume, source);
    return mount;
}

bool mount_current(const ImageMount& mount, const std::string& path, bool read_boot) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    if (st.st_dev != mount.host_device || st.st_ino != mount.inode) return false;
    if (!mount.device && (static_cast<int64_t>(st.st_size) != mount.size ||
                          static_cast<int64_t>(st.st_mtim.tv_sec) != mount.mtime_seconds ||
                          static_cast<int32_t>(st.st_mtim.tv_nsec) != mount.mtime_nanoseconds))
        return false;
    if (!read_boot) return true;
    if (mount.fd < 0) return false;  // a medium may be in now
    uint8_t boot[sizeof mount.boot];
    long got = read_head(mount.fd, boot, sizeof boot);
    return got == static_cast<long>(sizeof boot) && std::memcmp(boot, mount.boot, sizeof boot) == 0;
}

}  // namespace dos
