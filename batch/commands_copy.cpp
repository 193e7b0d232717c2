// COPY: one file, files by wildcards (into a directory or under a name
// template), or several sources joined into one target.
#include <cstring>

#include "batch/commands.h"
#include "batch/copy_request.h"
#include "batch/file_copy.h"
#include "batch/messages.h"
#include "batch/output.h"
#include "batch/paths.h"
#include "batch/text.h"
#include "common/text.h"
#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"
#include "platform/clib/drive_state_calls.h"

namespace {

constexpr char CTRL_Z = 0x1A;
constexpr unsigned FILES = dos::ATTR_READ_ONLY;

bool same_file(const char* a, const char* b) { return copy_onto_itself(a, b); }

// Where one source file goes.
void target_of(const CopyRequest& request, const char* name, char* out, int size) {
    if (request.target[0] == '\0') {
        text::copy_bounded(out, name, size);  // into the current directory
    } else if (has_wildcards(request.target)) {
        char directory[BATCH_PATH_SIZE], pattern[BATCH_ARG_SIZE], mapped[BATCH_ARG_SIZE];
        split_path(request.target, directory, sizeof directory, pattern, sizeof pattern);
        apply_template(name, pattern, mapped, sizeof mapped);
        text::join_path(out, directory, mapped, size);
    } else if (is_directory(request.target)) {
        text::join_path(out, request.target, name, size);
    } else {
        text::copy_bounded(out, request.target, size);
    }
}

int copy_with_modes(const CopyRequest& request, const char* source, const char* target) {
    bool ascii = request.source_modes[0] == 'A';
    if (!ascii && request.target_mode != 'A') return batch_copy_file(source, target);
    int handle = dos_create(target);
    if (handle < 0) return handle;
    int result = batch_append_file(source, handle, ascii, nullptr);
    if (result == 0 && request.target_mode == 'A' && dos_write(handle, &CTRL_Z, 1) != 1)
        result = dos::ERR_DISK_FULL;
    dos_close(handle);
    return result;
}

// Copies each file of one source (a file, a wildcard name or a directory).
// True when a read error (a damaged source or directory) was met.
bool copy_each(const CopyRequest& request) {
    char spec[BATCH_PATH_SIZE], directory[BATCH_PATH_SIZE], name[BATCH_ARG_SIZE];
    text::copy_bounded(spec, request.sources[0], sizeof spec);
    if (!has_wildcards(spec) && is_directory(spec))
        text::join_path(spec, request.sources[0], "*.*", sizeof spec);
    split_path(spec, directory, sizeof directory, name, sizeof name);
    bool show_names = has_wildcards(spec);
    int copied = 0;
    dos::FindBlock block;
    int found = command_find_first(spec, FILES, &block);
    bool any = found >= 0;
    bool read_error = search_failed(found);
    if (read_error)
        show_copy_error(dos::ERR_READ_FAULT, spec);
    else if (found < 0)
        out_printf(batch_msg::FILE_NOT_FOUND_NAME, spec);
    for (; found >= 0; found = dos_find_next(&block)) {
        char source[BATCH_PATH_SIZE], target[BATCH_PATH_SIZE];
        text::join_path(source, directory, block.name, sizeof source);
        target_of(request, block.name, target, sizeof target);
        if (same_file(source, target)) {
            out_puts(batch_msg::ONTO_ITSELF);
            break;
        }
        if (show_names) out_printf("%s\n", source);
        int result = copy_with_modes(request, source, target);
        if (result < 0) {
            note_write_protect(result, target);
            show_copy_error(result, source);
            read_error = read_error || result == dos::ERR_READ_FAULT;
            break;
        }
        ++copied;
    }
    // A damaged directory met after the one name asked for has no part in its copy.
    if (any && search_failed(found) && (show_names || copied == 0)) {
        show_copy_error(dos::ERR_READ_FAULT, spec);
        read_error = true;
    }
    dos_find_close(&block);
    out_printf(batch_msg::COPIED, copied);
    return read_error;
}

// The target of a join: made at the first source found, or (with no
// target named) the first source itself, added to at its end.
int open_join_target(const CopyRequest& request, const char* first_source, char* target, int size) {
    if (request.target[0] != '\0') {
        target_of(request, first_source, target, size);
        return dos_create(target);
    }
    text::copy_bounded(target, request.sources[0], size);
    int handle = dos_open(target, dos::OPEN_READ_WRITE);
    if (handle < 0) return handle;
    long end = dos_seek(handle, 0, dos::SEEK_FROM_END);
    char last = 0;
    if (request.source_modes[0] != 'B' && end > 0 &&
        dos_seek(handle, end - 1, dos::SEEK_FROM_START) >= 0 && dos_read(handle, &last, 1) == 1 &&
        last == CTRL_Z)
        dos_seek(handle, end - 1, dos::SEEK_FROM_START);
    return handle;
}

struct Join {
    int handle = -1;
    char target[BATCH_PATH_SIZE] = {};
    bool failed = false;
    bool read_error = false;  // what failed was the read of a source
    bool lost = false;        // a source was the target itself
};

// One file of the source at index (its mode is the source's).
void join_one(const CopyRequest& request, Join* join, const char* directory, const char* name,
              int index) {
    bool first = index == 0;
    char source[BATCH_PATH_SIZE];
    text::join_path(source, directory, name, sizeof source);
    if (join->handle < 0) {
        join->handle = open_join_target(request, name, join->target, sizeof join->target);
        if (join->handle < 0) {
            note_write_protect(join->handle, join->target);
            out_puts(copy_error_message(join->handle));
            join->failed = true;
            return;
        }
    }
    bool itself = same_file(source, join->target);
    out_printf("%s\n", source);
    if (itself && !(first && request.target[0] == '\0')) join->lost = true;
    if (itself) return;
    int result =
        batch_append_file(source, join->handle, request.source_modes[index] != 'B', nullptr);
    if (result < 0) {
        show_copy_error(result, source);
        join->failed = true;
        join->read_error = result == dos::ERR_READ_FAULT;
    }
}

// True when a read error (a damaged source) was met.
bool join_sources(const CopyRequest& request) {
    Join join;
    for (int i = 0; i < request.source_count && !join.failed; ++i) {
        char directory[BATCH_PATH_SIZE], name[BATCH_ARG_SIZE];
        split_path(request.sources[i], directory, sizeof directory, name, sizeof name);
        dos::FindBlock block;
        for (int found = command_find_first(request.sources[i], FILES, &block);
             found >= 0 && !join.failed; found = dos_find_next(&block))
            join_one(request, &join, directory, block.name, i);
        dos_find_close(&block);
    }
    if (join.handle < 0) {
        if (!join.failed) out_printf(batch_msg::FILE_NOT_FOUND_NAME, request.sources[0]);
        out_printf(batch_msg::COPIED, 0);
        return join.read_error;
    }
    if (request.target_mode != 'B' && !join.failed) dos_write(join.handle, &CTRL_Z, 1);
    dos_close(join.handle);
    if (join.lost) out_puts(batch_msg::CONTENT_LOST);
    out_printf(batch_msg::COPIED, join.failed ? 0 : 1);
    return join.read_error;
}

}  // namespace

void command_copy(BatchSession* session, BatchFrame*, const char* rest) {
    CopyRequest request;
    if (!parse_copy_request(rest, &request)) return;
    bool verify = dos_verify();
    if (request.verify) dos_set_verify(true);
    bool join = request.source_count > 1 ||
                (has_wildcards(request.sources[0]) && request.target[0] != '\0' &&
                 !has_wildcards(request.target) && !is_directory(request.target));
    bool read_error = join ? join_sources(request) : copy_each(request);
    dos_set_verify(verify);
    // DOS's COPY sets no ERRORLEVEL; here a copy that a read error spoiled
    // says so (1), since the installer's batch programs are never watched
    // by anyone. A copy that went well leaves the level as it was.
    if (read_error) session->errorlevel = 1;
}
