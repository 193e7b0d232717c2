// DEL / ERASE and REN / RENAME.
#include <cstring>

#include "batch/commands.h"
#include "batch/file_copy.h"
#include "batch/keys.h"
#include "batch/messages.h"
#include "batch/output.h"
#include "batch/paths.h"
#include "batch/text.h"
#include "common/text.h"
#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"

namespace {

constexpr unsigned FILES = dos::ATTR_READ_ONLY;

// The names a command works on: "DIR" is "DIR\*.*".
void spec_of(const char* word, char* spec, int size) {
    if (!has_wildcards(word) && is_directory(word))
        text::join_path(spec, word, "*.*", size);
    else
        text::copy_bounded(spec, word, size);
}

bool all_files(const char* spec) {
    char directory[BATCH_PATH_SIZE], name[BATCH_ARG_SIZE];
    split_path(spec, directory, sizeof directory, name, sizeof name);
    // "*" reaches only the names without an extension: no question.
    return matches_every_name(name);
}

}  // namespace

void command_del(BatchSession*, BatchFrame*, const char* rest) {
    Words words;
    split_words(rest, true, &words);
    if (words.count == 0 || words.word[0][0] == '/') {
        out_puts(batch_msg::PARAMETER_MISSING);
        return;
    }
    char spec[BATCH_PATH_SIZE], directory[BATCH_PATH_SIZE], name[BATCH_ARG_SIZE];
    spec_of(words.word[0], spec, sizeof spec);
    split_path(spec, directory, sizeof directory, name, sizeof name);
    dos::FindBlock block;
    int found = command_find_first(spec, FILES, &block);
    if (found < 0) {
        out_puts(batch_msg::FILE_NOT_FOUND);
        return;
    }
    if (all_files(spec) && ask_choice(batch_msg::DELETE_ALL, "YN") != 'Y') {
        dos_find_close(&block);
        return;
    }
    for (; found >= 0; found = dos_find_next(&block)) {
        char path[BATCH_PATH_SIZE];
        // A read-only file stays, as DOS keeps it (ATTRIB -R first).
        int removed = (block.attribute & dos::ATTR_READ_ONLY) != 0 ? dos::ERR_ACCESS_DENIED
                      : text::join_path(path, directory, block.name, sizeof path)
                          ? dos_remove(path)
                          : dos::ERR_ACCESS_DENIED;
        if (removed < 0) {
            note_write_protect(removed, path);
            out_puts(batch_msg::ACCESS_DENIED);
            break;
        }
    }
    dos_find_close(&block);
}

void command_ren(BatchSession*, BatchFrame*, const char* rest) {
    Words words;
    split_words(rest, true, &words);
    if (words.count < 2) {
        out_puts(batch_msg::PARAMETER_MISSING);
        return;
    }
    const char* pattern = words.word[1];
    if (std::strpbrk(pattern, "\\/:") != nullptr) {
        out_printf(batch_msg::INVALID_PARAMETER, pattern);
        return;
    }
    char directory[BATCH_PATH_SIZE], name[BATCH_ARG_SIZE];
    split_path(words.word[0], directory, sizeof directory, name, sizeof name);
    dos::FindBlock block;
    int found = command_find_first(words.word[0], FILES, &block);
    bool failed = found < 0;
    for (; found >= 0; found = dos_find_next(&block)) {
        char new_name[BATCH_ARG_SIZE], from[BATCH_PATH_SIZE], to[BATCH_PATH_SIZE];
        apply_template(block.name, pattern, new_name, sizeof new_name);
        text::join_path(from, directory, block.name, sizeof from);
        text::join_path(to, directory, new_name, sizeof to);
        dos::FindBlock existing;
        int there = command_find_first(to, dos::ATTR_ALL, &existing);
        dos_find_close(&existing);
        int renamed = there >= 0 ? dos::ERR_ACCESS_DENIED : dos_rename(from, to);
        if (renamed < 0) {
            note_write_protect(renamed, from);
            failed = true;
        }
    }
    dos_find_close(&block);
    if (failed) out_puts(batch_msg::REN_FAILED);
}
