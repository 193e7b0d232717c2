/*
 * Hands out scratch memory as a stack of areas in one lazily made mapping, and keeps a static list
 * of files for a signal handler to remove. The list is shared by the whole process, while the
 * memory belongs to each ScratchRoom.
 */
#include "platform/linux/scratch_room.h"

#include <limits.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace scratch {

namespace {

constexpr size_t ALIGNMENT = 64;

// The registered scratch files; a signal handler reads them.
struct ScratchFile {
    char host_path[PATH_MAX];
    volatile sig_atomic_t in_use;
};
ScratchFile scratch_files[MOST_FILES];

// For example, 65 bytes take 128 and 64 take 64.
size_t rounded_up(size_t bytes) { return (bytes + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT; }

}  // namespace

ScratchRoom::~ScratchRoom() {
    if (base_ != nullptr) munmap(base_, ROOM_BYTES);
}

void* ScratchRoom::take(size_t bytes) {
    // Tested before rounding, so that a huge request cannot overflow in rounded_up.
    if (areas_ == MOST_AREAS || bytes > ROOM_BYTES - used_) return nullptr;
    size_t size = rounded_up(bytes == 0 ? 1 : bytes);
    // Needed for a request of 0 bytes in a full room: it passes the first test but takes 64.
    if (size > ROOM_BYTES - used_) return nullptr;
    if (base_ == nullptr) {
        void* mapped = mmap(nullptr, ROOM_BYTES, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED) return nullptr;
        base_ = static_cast<unsigned char*>(mapped);
    }
    starts_[areas_++] = used_;
    unsigned char* area = base_ + used_;
    used_ += size;
    return area;
}

// With areas at 0, 64 and 192, giving back the one at 64 leaves one area and used_ at 64. A
// pointer that starts no area changes nothing.
void ScratchRoom::give_back(void* area) {
    if (area == nullptr || areas_ == 0) return;
    // Given back out of order: the later areas go with it.
    for (int i = areas_ - 1; i >= 0; --i) {
        if (base_ + starts_[i] != area) continue;
        used_ = starts_[i];
        areas_ = i;
        return;
    }
}

void ScratchRoom::remove_on_signal(const char* host_path) {
    size_t length = std::strlen(host_path);
    if (length >= PATH_MAX) return;
    for (ScratchFile& file : scratch_files) {
        if (file.in_use) continue;
        std::memcpy(file.host_path, host_path, length + 1);
        // Set last, because a handler that comes during the copy must not take the slot as used.
        file.in_use = 1;
        return;
    }
}

void ScratchRoom::keep_on_signal(const char* host_path) {
    for (ScratchFile& file : scratch_files)
        if (file.in_use && std::strcmp(file.host_path, host_path) == 0) file.in_use = 0;
}

void remove_scratch_files() {
    for (ScratchFile& file : scratch_files)
        if (file.in_use) unlink(file.host_path);
}

}  // namespace scratch
