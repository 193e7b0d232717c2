// The real platform's scratch room: the scratch memory is one mapping made
// on first use (never the keyed allocation's arena, never the stack), and
// the scratch files are kept in static storage by host path, so that a
// signal handler removes them with unlink() alone.
#pragma once

#include <cstddef>

#include "platform/api/scratch_api.h"

namespace scratch {

// Room for the largest set of buffers the programs take at once (the
// viewer's index build) and some to spare.
constexpr size_t ROOM_BYTES = 256 * 1024;
constexpr int MOST_AREAS = 16;
constexpr int MOST_FILES = 4;

class ScratchRoom : public ScratchApi {
  public:
    ScratchRoom() = default;
    ~ScratchRoom() override;
    ScratchRoom(const ScratchRoom&) = delete;
    ScratchRoom& operator=(const ScratchRoom&) = delete;

    void* take(size_t bytes) override;
    void give_back(void* area) override;
    void remove_on_signal(const char* host_path) override;
    void keep_on_signal(const char* host_path) override;

  private:
    unsigned char* base_ = nullptr;
    size_t used_ = 0;
    size_t starts_[MOST_AREAS] = {};
    int areas_ = 0;
};

// Removes every file registered with remove_on_signal. Async-signal-safe.
void remove_scratch_files();

}  // namespace scratch
