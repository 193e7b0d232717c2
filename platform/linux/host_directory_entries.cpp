#include "platform/linux/host_directory_entries.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

#include "platform/linux/host_errors.h"

namespace dos {

namespace {

class HostOpenDirectory : public OpenDirectory {
  public:
    HostOpenDirectory(int fd, std::shared_ptr<const HostDiskContext> context)
        : fd_(fd), context_(std::move(context)) {}
    ~HostOpenDirectory() override { ::close(fd_); }
    HostOpenDirectory(const HostOpenDirectory&) = delete;
    HostOpenDirectory& operator=(const HostOpenDirectory&) = delete;

    int status(EntryStatus* out) override {
        struct stat st;
        if (::fstat(fd_, &st) != 0) return error_of(errno, ERR_READ_FAULT);
        fill_status(*context_, st, out);
        return 0;
    }
    // DISK_GONE for an entry that is no longer there; any other failure
    // (a refusal, an I/O error) is the disk's error.
    int entry_status(const char* name, EntryStatus* out) override {
        struct stat st;
        if (::fstatat(fd_, name, &st, 0) != 0) return gone_or_error_of(errno, ERR_READ_FAULT);
        fill_status(*context_, st, out);
        return 0;
    }

  private:
    int fd_;
    std::shared_ptr<const HostDiskContext> context_;
};

}  // namespace

FileTime stamp_of(const struct stat& st) {
    return {static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<int32_t>(st.st_mtim.tv_nsec)};
}

void fill_status(const HostDiskContext& context, const struct stat& st, EntryStatus* out) {
    out->directory = S_ISDIR(st.st_mode);
    out->read_only = context.not_writable(st);
    out->size = out->directory ? 0 : static_cast<uint64_t>(st.st_size);
    out->write_seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
}

std::unique_ptr<OpenDirectory> make_host_open_directory(
    int fd, std::shared_ptr<const HostDiskContext> context) {
    return std::make_unique<HostOpenDirectory>(fd, std::move(context));
}

bool leads_nowhere(int host_error) {
    return host_error == ENOENT || host_error == ELOOP || host_error == ENOTDIR ||
           host_error == EACCES || host_error == EPERM;
}

bool file_or_directory(int fd, const dirent64& entry) {
    if (entry.d_type == DT_REG || entry.d_type == DT_DIR) return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
    struct stat st;
    return ::fstatat(fd, entry.d_name, &st, 0) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

int unreadable_directory(int host_error) {
    note_host_error(host_error);
    switch (host_error) {
        case ENOENT:
            return DISK_GONE;
        case ENOTDIR:
            return ERR_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE:
            return ERR_TOO_MANY_OPEN_FILES;
        case EACCES:
        case EPERM:
            return ERR_ACCESS_DENIED;
        default:
            return ERR_READ_FAULT;
    }
}

}  // namespace dos
