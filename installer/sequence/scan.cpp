#include "installer/sequence/scan.h"

#include <cstdio>
#include <cstring>

#include "common/text.h"
#include "installer/sequence/startup.h"
#include "installer/services/file_copy.h"
#include "installer/services/probes.h"
#include "installer/services/prompts.h"
#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"

namespace {

constexpr uint16_t MOUSE_COM_FOUND = 1;
constexpr uint16_t MSMOUSE_COM_FOUND = 2;

// The directory queue: zero-terminated paths one after another, read first
// in, first out.
struct DirectoryQueue {
    char* buffer;
    int read_position;
    int write_position;
};

void queue_path(DirectoryQueue* queue, const char* path) {
    int length = static_cast<int>(std::strlen(path));
    std::memcpy(queue->buffer + queue->write_position, path, static_cast<size_t>(length) + 1);
    queue->write_position += length + 1;
}

// Whether directory `directory` holding the key file found at `key_path`
// fits the distribution; reduces missing_kinds when it does.
bool qualifies(InstallState* state, const char* directory, const char* key_path) {
    if (state->edition == DIST_DESIGN) {
        state->missing_kinds = 0;
        return true;
    }
    uint16_t kind = read_product_kind(key_path);
    if ((kind & state->product_kind) == 0) return false;
    if (kind == KIND_BOTH && probe_lsystem(directory) != static_cast<int16_t>(state->product_kind))
        return false;
    state->missing_kinds = static_cast<uint16_t>(state->missing_kinds & ~kind);
    return true;
}

void offer_update(InstallState* state, const char* directory) {
    if (!ask_update_directory(directory)) return;
    ++state->update_count;
    char unit_letter = ask_inch_or_metric(directory, 0) == 1 ? 'M' : 'E';
    bool out_of_memory = false;
    if (add_update_entry(state, directory, unit_letter, &out_of_memory) == 0) {
        if (out_of_memory) memory_advice();
        return;
    }
    if (state->update_count == 1)
        text::copy_bounded(state->first_update_dir, directory, sizeof state->first_update_dir);
}

void note_mouse_driver(InstallState* state, const char* directory, const char* name) {
    if (!(state->mouse_driver & MOUSE_COM_FOUND) && std::strcmp(name, "MOUSE.COM") == 0) {
        state->mouse_driver |= MOUSE_COM_FOUND;
        text::copy_bounded(state->mouse_com_path, directory, sizeof state->mouse_com_path);
    }
    if (!(state->mouse_driver & MSMOUSE_COM_FOUND) && std::strcmp(name, "MSMOUSE.COM") == 0) {
        state->mouse_driver |= MSMOUSE_COM_FOUND;
        text::copy_bounded(state->msmouse_com_path, directory, sizeof state->msmouse_com_path);
    }
}

// Lists one directory: queues its subdirectories and examines its files.
void visit_directory(InstallState* state, DirectoryQueue* queue, const char* directory) {
    char pattern[DOS_PATH_SIZE + 8];
    std::snprintf(pattern, sizeof pattern, "%s\\*.*", directory);
    dos::FindBlock block;
    bool key_matched = false;
    const char* key_name = state->edition_key_name + 1;  // without its backslash
    // The full path of an entry is made only where it is needed: for a
    // subdirectory and for the key file.
    char full_path[DOS_PATH_SIZE + sizeof block.name + 1];
    int found =
        dos_find_first(pattern, dos::ATTR_ALL | dos::SEARCH_NAMES_ONLY | dos::SEARCH_WALK, &block);
    for (; found == 0; found = dos_find_next(&block)) {
        if (block.attribute & dos::ATTR_DIRECTORY) {
            // The walk takes no link to a directory for a directory.
            if (block.name[0] == '.' || dos::found_through_link(block)) continue;
            if (queue->write_position > SCAN_QUEUE_LIMIT) {
                dos_find_close(&block);  // the search is left before its end
                return;
            }
            int length =
                std::snprintf(full_path, sizeof full_path, "%s\\%s", directory, block.name);
            // A path too long to be kept is left out rather than cut short.
            if (length >= DOS_PATH_SIZE) continue;
            queue_path(queue, full_path);
            continue;
        }
        if (!key_matched && std::strcmp(block.name, key_name) == 0) {
            key_matched = true;
            std::snprintf(full_path, sizeof full_path, "%s\\%s", directory, block.name);
            if (qualifies(state, directory, full_path)) offer_update(state, directory);
        }
        note_mouse_driver(state, directory, block.name);
    }
    // A directory closed to the user holds nothing for the walk; one whose
    // read fails holds what the walk cannot know: an installation there
    // would be taken for none and installed over, so the run stops.
    if (is_read_error(found))
        stop_on_read_error("cannot read the directory", directory[0] != '\0' ? directory : "\\",
                           found);
}

}  // namespace

void scan_hard_disk(InstallState* state) {
    con_printf("\nPlease wait..I'm checking out your hard disk..");
    state->missing_kinds = state->product_kind;

    DirectoryQueue queue{state->scan_buffer, 0, 0};
    queue_path(&queue, "");
    while (queue.read_position < queue.write_position) {
        // The visit may append to the queue but never moves a stored path.
        char directory[DOS_PATH_SIZE];
        text::copy_bounded(directory, queue.buffer + queue.read_position, sizeof directory);
        queue.read_position += static_cast<int>(std::strlen(directory)) + 1;
        visit_directory(state, &queue, directory);
    }
    con_clear_screen();
}
