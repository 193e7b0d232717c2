#include "platform/clib/scratch_calls.h"

#include <new>

#include "platform/api/platform.h"
#include "platform/clib/dos_calls.h"

namespace {

constexpr int HOST_PATH_SIZE = 4096;

scratch::ScratchApi* scratch_room() {
    return g_platform != nullptr ? g_platform->scratch : nullptr;
}

}  // namespace

void* scratch_take(size_t bytes) {
    scratch::ScratchApi* room = scratch_room();
    if (room == nullptr) return ::operator new(bytes, std::nothrow);
    return room->take(bytes);
}

void scratch_give_back(void* area) {
    if (area == nullptr) return;
    scratch::ScratchApi* room = scratch_room();
    if (room == nullptr)
        ::operator delete(area);
    else
        room->give_back(area);
}

int dos_remove_on_signal(const char* path) {
    scratch::ScratchApi* room = scratch_room();
    if (room == nullptr) return 0;
    char* host_path = static_cast<char*>(scratch_take(HOST_PATH_SIZE));
    if (host_path == nullptr) return -1;
    int result = dos_to_host(path, host_path, HOST_PATH_SIZE) < 0 ? -1 : 0;
    if (result == 0) room->remove_on_signal(host_path);
    scratch_give_back(host_path);
    return result;
}

void dos_keep_on_signal(const char* path) {
    scratch::ScratchApi* room = scratch_room();
    if (room == nullptr) return;
    char* host_path = static_cast<char*>(scratch_take(HOST_PATH_SIZE));
    if (host_path == nullptr) return;
    if (dos_to_host(path, host_path, HOST_PATH_SIZE) >= 0) room->keep_on_signal(host_path);
    scratch_give_back(host_path);
}
