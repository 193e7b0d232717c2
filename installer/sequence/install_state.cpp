#include "installer/sequence/install_state.h"

#include <cstring>

#include "common/text.h"
#include "platform/clib/heap_calls.h"

void init_install_state(InstallState* state) {
    std::memset(state, 0, sizeof *state);
    state->edition = DIST_NONE;
    state->scan_buffer = nullptr;
    state->update_list = nullptr;
}

int add_update_entry(InstallState* state, const char* path, char unit_letter, bool* out_of_memory) {
    *out_of_memory = false;
    if (state->update_entries >= UPDATE_LIST_CAPACITY) return 0;
    if (state->update_entries == state->update_room) {
        int room = state->update_room + UPDATE_LIST_STEP;
        if (room > UPDATE_LIST_CAPACITY) room = UPDATE_LIST_CAPACITY;
        // The new room is taken before the old is given back, so a list
        // that cannot grow keeps every entry.
        void* grown = heap_allocate(sizeof(UpdateEntry) * static_cast<size_t>(room));
        if (grown == nullptr) {
            *out_of_memory = true;
            return 0;
        }
        if (state->update_list != nullptr) {
            std::memcpy(grown, state->update_list,
                        sizeof(UpdateEntry) * static_cast<size_t>(state->update_entries));
            heap_release(state->update_list);
        }
        state->update_list = static_cast<UpdateEntry*>(grown);
        state->update_room = static_cast<int16_t>(room);
    }
    UpdateEntry* entry = &state->update_list[state->update_entries++];
    text::copy_bounded(entry->path, path, sizeof entry->path);
    entry->unit_letter = unit_letter;
    return 1;
}

void release_install_state(InstallState* state) {
    if (state->update_list != nullptr) heap_release(state->update_list);
    state->update_list = nullptr;
    state->update_room = 0;
    state->update_entries = 0;
    if (state->scan_buffer != nullptr) heap_release(state->scan_buffer);
    state->scan_buffer = nullptr;
}
