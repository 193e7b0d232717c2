// Commands that name a program: a batch program runs, anything else (a DOS
// program) cannot run here and is a bad command.
#include <cstring>

#include "batch/environment.h"
#include "batch/interpreter.h"
#include "batch/messages.h"
#include "batch/output.h"
#include "batch/paths.h"
#include "batch/text.h"
#include "common/text.h"
#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"

namespace {

bool file_exists(const char* path) {
    dos::FindBlock block;
    int found = command_find_first(path, 0, &block);
    dos_find_close(&block);
    return found >= 0;
}

}  // namespace

namespace {

int find_here(const char* word, char* path, int size);

}  // namespace

int find_batch_program(const char* word, char* path, int size, const char* search_path) {
    int found = find_here(word, path, size);
    if (found != 0 || search_path == nullptr || std::strpbrk(word, ":\\/") != nullptr) return found;
    for (const char* p = search_path; *p != '\0';) {
        const char* end = std::strchr(p, ';');
        size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
        char candidate[BATCH_PATH_SIZE], directory[BATCH_PATH_SIZE];
        if (length > 0 && length < sizeof directory) {
            std::memcpy(directory, p, length);
            directory[length] = '\0';
            if (text::join_path(candidate, directory, word, sizeof candidate) &&
                (found = find_here(candidate, path, size)) != 0)
                return found;
        }
        p += length + (end ? 1 : 0);
    }
    return 0;
}

namespace {

int find_here(const char* word, char* path, int size) {
    if (has_wildcards(word)) return 0;
    char directory[BATCH_PATH_SIZE], name[BATCH_ARG_SIZE];
    split_path(word, directory, sizeof directory, name, sizeof name);
    const char* dot = std::strchr(name, '.');
    char candidate[BATCH_PATH_SIZE];
    if (dot != nullptr) {
        if (!text_equal_nocase(dot, ".BAT") || !file_exists(word)) return 0;
        return full_path(word, path, size) ? 1 : 0;
    }
    // As DOS looks: NAME.COM, then NAME.EXE, then NAME.BAT.
    static const char* const EXTENSIONS[] = {".COM", ".EXE", ".BAT"};
    for (const char* extension : EXTENSIONS) {
        if (std::strlen(word) + 5 > sizeof candidate) return 0;
        std::strcpy(candidate, word);
        std::strcat(candidate, extension);
        if (!file_exists(candidate)) continue;
        if (extension[1] != 'B') return 0;
        return full_path(candidate, path, size) ? 1 : 0;
    }
    return 0;
}

}  // namespace

void run_program(BatchSession* session, BatchFrame* frame, const char* word, const char* params,
                 bool call) {
    char path[BATCH_PATH_SIZE];
    if (find_batch_program(word, path, sizeof path, batch_env_get(session, "PATH")) != 1) {
        out_puts(batch_msg::BAD_COMMAND);
        return;
    }
    if (!call) {
        // Control goes to the other program and does not come back.
        setup_frame(frame, path, word, params);
        return;
    }
    if (session->depth >= BATCH_MAX_DEPTH) {
        out_puts(batch_msg::NESTING_TOO_DEEP);
        return;
    }
    BatchFrame called;
    setup_frame(&called, path, word, params);
    ++session->depth;
    run_frame(session, &called);
    --session->depth;
}
