#include "platform/linux/image_mount.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/fd.h>
#include <linux/major.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <vector>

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
    mount->ctime_seconds = static_cast<int64_t>(st.st_ctim.tv_sec);
    mount->ctime_nanoseconds = static_cast<int32_t>(st.st_ctim.tv_nsec);
    mount->floppy = S_ISBLK(st.st_mode) && major(st.st_rdev) == FLOPPY_MAJOR;
}

bool same_times(const struct stat& st, const ImageMount& mount) {
    return static_cast<int64_t>(st.st_size) == mount.size &&
           static_cast<int64_t>(st.st_mtim.tv_sec) == mount.mtime_seconds &&
           static_cast<int32_t>(st.st_mtim.tv_nsec) == mount.mtime_nanoseconds &&
           static_cast<int64_t>(st.st_ctim.tv_sec) == mount.ctime_seconds &&
           static_cast<int32_t>(st.st_ctim.tv_nsec) == mount.ctime_nanoseconds;
}

// FNV-1a over the bytes, on from a running value.
uint64_t fnv(uint64_t hash, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// The digest of what tells two disks apart even when they come from one
// blank master (same boot sector, same serial number): the boot sector,
// the first FAT and the root directory. 0 when they cannot be read.
uint64_t disk_digest(int fd, const fat::Geometry& g, bool opened) {
    uint64_t hash = 14695981039346656037ull;
    uint8_t boot[512];
    if (pread_all(fd, 0, boot, sizeof boot) != static_cast<long>(sizeof boot)) return 0;
    hash = fnv(hash, boot, sizeof boot);
    if (!opened) return hash;
    uint64_t fat_bytes = uint64_t{g.fat_sectors} * g.bytes_per_sector;
    uint64_t root_bytes = uint64_t{g.root_entries} * 32;
    std::vector<uint8_t> region(
        static_cast<size_t>(fat_bytes > root_bytes ? fat_bytes : root_bytes));
    auto take = [&](uint64_t offset, uint64_t count) {
        long got = pread_all(fd, offset, region.data(), static_cast<unsigned long>(count));
        if (got != static_cast<long>(count)) return false;
        hash = fnv(hash, region.data(), static_cast<size_t>(count));
        return true;
    };
    if (!take(g.fat_offset, fat_bytes) || !take(g.root_offset, root_bytes)) return 0;
    return hash == 0 ? 1 : hash;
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
    mount->digest = disk_digest(mount->fd, mount->volume.geometry, mount->opened == fat::OK);
    return mount;
}

bool mount_current(const ImageMount& mount, const std::string& path, MountCheck check) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    if (st.st_dev != mount.host_device || st.st_ino != mount.inode) return false;
    if (!mount.device && !same_times(st, mount)) return false;
    if (check == MountCheck::STAT || (check == MountCheck::OPEN && !mount.device)) return true;
    if (mount.fd < 0) return false;  // a medium may be in now
    uint64_t digest = disk_digest(mount.fd, mount.volume.geometry, mount.opened == fat::OK);
    return digest != 0 && digest == mount.digest;
}

bool mount_unchanged(const ImageMount& mount) {
    if (mount.fd < 0 || mount.swapped) return false;
    if (mount.floppy) {
        floppy_drive_struct state{};
        if (::ioctl(mount.fd, FDPOLLDRVSTAT, &state) == 0 && (state.flags & FD_DISK_CHANGED) != 0)
            return false;
        return true;
    }
    if (mount.device) return true;  // nothing cheap tells: the next open's digest does
    struct stat st;
    if (::fstat(mount.fd, &st) != 0) return false;
    if (same_times(st, mount)) return true;
    // Another file renamed over the path: the old one, linked nowhere now,
    // changed only its change time with its link count; it reads on.
    return st.st_nlink == 0 && static_cast<int64_t>(st.st_size) == mount.size &&
           static_cast<int64_t>(st.st_mtim.tv_sec) == mount.mtime_seconds &&
           static_cast<int32_t>(st.st_mtim.tv_nsec) == mount.mtime_nanoseconds;
}

}  // namespace dos
