#include "platform/linux/handle_table.h"

#include <utility>

namespace dos {

namespace {

// Moves bytes until count are moved, the end is reached or an error comes
// after some bytes (as DOS reports a full disk: fewer bytes than asked).
// move(done) moves some of the rest.
// short_is_end: a move of fewer bytes than asked has met the end.
template <typename Move>
long move_all(unsigned long count, Move move, bool short_is_end = false) {
    unsigned long done = 0;
    while (done < count) {
        long moved = move(done);
        if (moved < 0) {
            if (done > 0) break;
            return moved;
        }
        if (moved == 0) break;
        done += static_cast<unsigned long>(moved);
        if (short_is_end) break;
    }
    return static_cast<long>(done);
}

}  // namespace

HandleTable::Open* HandleTable::find(int handle) {
    int index = handle - HANDLE_BASE;
    if (index < 0 || index >= MAX_HANDLES || !open_[index].file) return nullptr;
    return &open_[index];
}

int HandleTable::add(std::unique_ptr<DiskFile> file) {
    for (int i = 0; i < MAX_HANDLES; ++i) {
        if (open_[i].file) continue;
        open_[i] = Open{};
        open_[i].file = std::move(file);
        return HANDLE_BASE + i;
    }
    return ERR_TOO_MANY_OPEN_FILES;
}

long HandleTable::read(int handle, void* buffer, unsigned long count) {
    Open* open = find(handle);
    if (open == nullptr) return ERR_INVALID_HANDLE;
    char* to = static_cast<char*>(buffer);
    return move_all(
        count, [&](unsigned long done) { return open->file->read_some(to + done, count - done); },
        open->file->short_read_is_end());
}

long HandleTable::write(int handle, const void* buffer, unsigned long count) {
    Open* open = find(handle);
    if (open == nullptr) return ERR_INVALID_HANDLE;
    const char* from = static_cast<const char*>(buffer);
    if (open->time_pending) open->written_after_time = true;
    return move_all(count, [&](unsigned long done) {
        return open->file->write_some(from + done, count - done);
    });
}

long HandleTable::seek(int handle, long offset, int origin) {
    Open* open = find(handle);
    if (open == nullptr) return ERR_INVALID_HANDLE;
    return open->file->seek(offset, origin);
}

int HandleTable::commit(int handle) {
    Open* open = find(handle);
    if (open == nullptr) return ERR_INVALID_HANDLE;
    return open->file->sync();
}

int HandleTable::close(int handle) {
    Open* open = find(handle);
    if (open == nullptr) return ERR_INVALID_HANDLE;
    // DOS puts a time set on an open file on it when it is closed, whatever
    // was written after (with nothing written after, it is on it already).
    if (open->time_pending && open->written_after_time) open->file->set_time(open->time);
    std::unique_ptr<DiskFile> file = std::move(open->file);
    *open = Open{};
    return file->close();
}

int HandleTable::get_time(int handle, FileTime* time) {
    Open* open = find(handle);
    if (open == nullptr) return ERR_INVALID_HANDLE;
    return open->file->get_time(time);
}

int HandleTable::set_time(int handle, const FileTime& time) {
    Open* open = find(handle);
    if (open == nullptr) return ERR_INVALID_HANDLE;
    if (time.nanoseconds < 0 || time.nanoseconds > 999999999) return ERR_INVALID_FUNCTION;
    int result = open->file->set_time(time);
    if (result < 0) return result;
    open->time_pending = true;
    open->written_after_time = false;
    open->time = time;
    return 0;
}

}  // namespace dos
