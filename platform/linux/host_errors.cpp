#include "platform/linux/host_errors.h"

#include <errno.h>

#include "platform/linux/disk.h"

namespace dos {

namespace {

int noted_error = 0;

}  // namespace

void forget_host_error() { noted_error = 0; }
int noted_host_error() { return noted_error; }
void note_host_error(int host_error) { noted_error = host_error; }

int error_of(int host_error, int fallback) {
    noted_error = host_error;
    switch (host_error) {
        case ENOENT:
        case ENOTDIR:
            return ERR_FILE_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case ETXTBSY:
        case EEXIST:
        case ENOTEMPTY:
        case EXDEV:
        case EBUSY:
        case EINVAL:
            return ERR_ACCESS_DENIED;
        case EMFILE:
        case ENFILE:
            return ERR_TOO_MANY_OPEN_FILES;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ERR_DISK_FULL;
        case EBADF:
            return ERR_INVALID_HANDLE;
        default:
            return fallback;
    }
}

int gone_or_error_of(int host_error, int fallback) {
    noted_error = host_error;
    return host_error == ENOENT ? DISK_GONE : error_of(host_error, fallback);
}

}  // namespace dos
