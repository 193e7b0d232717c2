#include "batch/file_copy.h"

#include <cstring>

#include "batch/messages.h"
#include "batch/output.h"
#include "batch/paths.h"
#include "batch/text.h"
#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"

namespace {

constexpr int COPY_CHUNK = 4096;
constexpr char CTRL_Z = 0x1A;

}  // namespace

namespace {

// Appends the bytes of the open source to the open target.
int append_open_file(int handle, int target, bool ascii) {
    char chunk[COPY_CHUNK];
    for (;;) {
        long got = dos_read(handle, chunk, sizeof chunk);
        if (got < 0) return dos::ERR_READ_FAULT;
        if (got == 0) return 0;
        const void* z = ascii ? std::memchr(chunk, CTRL_Z, static_cast<size_t>(got)) : nullptr;
        long count = z ? static_cast<const char*>(z) - chunk : got;
        long written = dos_write(target, chunk, static_cast<unsigned long>(count));
        if (written != count) return written < 0 ? static_cast<int>(written) : dos::ERR_DISK_FULL;
        if (z != nullptr) return 0;
    }
}

}  // namespace

int batch_append_file(const char* source, int target, bool ascii, dos::FileTime* time) {
    int handle = dos_open(source, dos::OPEN_READ);
    if (handle < 0) return dos::ERR_READ_FAULT;
    if (time != nullptr && dos_get_file_time(handle, time) < 0) time->seconds = -1;
    int result = append_open_file(handle, target, ascii);
    dos_close(handle);
    return result;
}

int batch_copy_file(const char* source, const char* target) {
    // The source is opened first: a source that cannot be read makes no target.
    int handle = dos_open(source, dos::OPEN_READ);
    if (handle < 0) return dos::ERR_READ_FAULT;
    dos::FileTime time{};
    if (dos_get_file_time(handle, &time) < 0) time.seconds = -1;
    int made = dos_create(target);
    if (made < 0) {
        dos_close(handle);
        return made;
    }
    int result = append_open_file(handle, made, false);
    dos_close(handle);
    if (result == 0 && time.seconds >= 0) dos_set_file_time(made, time);
    if (dos_close(made) < 0 && result == 0) result = dos::ERR_WRITE_FAULT;
    if (result < 0) dos_remove(target);
    return result;
}

const char* copy_error_message(int error) {
    switch (error) {
        case dos::ERR_ACCESS_DENIED:
            return batch_msg::ACCESS_DENIED;
        case dos::ERR_WRITE_FAULT:
            return batch_msg::WRITE_PROTECT;
        case dos::ERR_DISK_FULL:
            return batch_msg::DISK_FULL;
        case dos::ERR_PATH_NOT_FOUND:
            return batch_msg::PATH_NOT_FOUND;
        case dos::ERR_INVALID_DRIVE:
            return batch_msg::INVALID_DRIVE;
        default:
            return batch_msg::FILE_CREATION_ERROR;
    }
}

void show_copy_error(int error, const char* source) {
    if (error != dos::ERR_READ_FAULT) {
        out_puts(copy_error_message(error));
        return;
    }
    int drive = path_drive(source);
    out_printf(batch_msg::READ_FAULT, drive >= 0 && drive < 26 ? 'A' + drive : '?');
}

bool search_failed(int result) {
    return result < 0 && result != dos::ERR_NO_MORE_FILES && result != dos::ERR_FILE_NOT_FOUND &&
           result != dos::ERR_PATH_NOT_FOUND;
}

void note_write_protect(int error, const char* path) {
    if (error != dos::ERR_WRITE_PROTECTED) return;
    con_printf(batch_msg::WRITE_PROTECT_DRIVE, 'A' + path_drive(path));
}

bool copy_onto_itself(const char* source, const char* target) {
    char full_source[BATCH_PATH_SIZE], full_target[BATCH_PATH_SIZE];
    if (full_path(source, full_source, sizeof full_source) &&
        full_path(target, full_target, sizeof full_target) &&
        text_equal_nocase(full_source, full_target))
        return true;
    return dos_same_file(source, target) == 1;
}
