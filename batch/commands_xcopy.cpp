// XCOPY: files and (with /S, /E) directory trees. As the DOS program it
// sets ERRORLEVEL: 0 copied, 1 no file found, 2 ended by Ctrl+C, 4 wrong
// parameters, a cyclic copy or a file onto itself, 5 a write failed.
#include <cstdio>
#include <cstring>

#include "batch/commands.h"
#include "batch/file_copy.h"
#include "batch/keys.h"
#include "batch/messages.h"
#include "batch/output.h"
#include "batch/paths.h"
#include "batch/text.h"
#include "batch/xcopy_request.h"
#include "common/text.h"
#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"
#include "platform/clib/drive_state_calls.h"

namespace {

// Makes the directory and the missing ones above it: 0 or the DOS error;
// *made (if given) tells whether the directory itself was made.
int make_tree(const char* path, bool* made = nullptr) {
    if (made != nullptr) *made = false;
    char part[BATCH_PATH_SIZE];
    text::copy_bounded(part, path, sizeof part);
    size_t length = std::strlen(part);
    while (length > 0 && part[length - 1] == '\\') part[--length] = '\0';
    if (length == 0 || is_directory(part)) return 0;
    size_t start = part[1] == ':' ? 2 : 0;
    if (part[start] == '\\') ++start;
    for (size_t i = start; i <= length; ++i) {
        if (part[i] != '\\' && part[i] != '\0') continue;
        char saved = part[i];
        part[i] = '\0';
        if (!is_directory(part)) {
            int result = dos_mkdir(part);
            if (result < 0) return result;
            if (made != nullptr && saved == '\0') *made = true;
        }
        part[i] = saved;
    }
    return 0;
}

// Where a file of the source goes.
bool target_of(const Xcopy& run, const char* target_dir, const char* name, char* target, int size) {
    if (run.to_file) {
        text::copy_bounded(target, run.target_file, size);
        return true;
    }
    return text::join_path(target, target_dir, name, size);
}

// The end of a copy that failed: its message, ERRORLEVEL 5.
bool write_failed(Xcopy* run, int error, const char* source, const char* target) {
    note_write_protect(error, target);
    show_copy_error(error, source);
    run->level = XCOPY_WRITE;
    return false;
}

bool copy_files_of(Xcopy* run, const char* source_dir, const char* target_dir) {
    char spec[BATCH_PATH_SIZE];
    if (!text::join_path(spec, source_dir, run->pattern, sizeof spec)) return false;
    dos::FindBlock block;
    bool made = run->to_file;  // the target directory: made at the first file
    bool fresh = false;        // made here: it holds only the copies made into it
    bool going = true;
    int found = command_find_first(spec, dos::ATTR_READ_ONLY, &block);
    bool any = found >= 0;
    for (; found >= 0 && going; found = dos_find_next(&block)) {
        char source[BATCH_PATH_SIZE], target[BATCH_PATH_SIZE];
        text::join_path(source, source_dir, block.name, sizeof source);
        if (!made) {
            int result = make_tree(target_dir, &fresh);
            if (result < 0) {
                going = write_failed(run, result, target_dir, target_dir);
                break;
            }
            made = true;
        }
        if (!target_of(*run, target_dir, block.name, target, sizeof target)) {
            going = false;
            break;
        }
        if (!fresh && copy_onto_itself(source, target)) {
            out_puts(batch_msg::ONTO_ITSELF);
            run->level = XCOPY_USAGE;
            going = false;
            break;
        }
        out_printf("%s\n", source);
        int result = batch_copy_file(source, target);
        if (result < 0) {
            going = write_failed(run, result, source, target);
            break;
        }
        ++run->copied;
    }
    dos_find_close(&block);
    // A damaged directory met after the one name asked for has no part in its copy.
    if (going && search_failed(found) && (has_wildcards(run->pattern) || !any)) {
        show_copy_error(dos::ERR_READ_FAULT, spec);
        return false;
    }
    return going;
}

bool copy_tree(Xcopy* run, const char* source_dir, const char* target_dir) {
    if (run->empty_too && !run->to_file) {
        int result = make_tree(target_dir);
        if (result < 0) return write_failed(run, result, target_dir, target_dir);
    }
    if (!copy_files_of(run, source_dir, target_dir)) return false;
    if (!run->subdirectories) return true;
    char spec[BATCH_PATH_SIZE];
    if (!text::join_path(spec, source_dir, "*.*", sizeof spec)) return false;
    dos::FindBlock block;
    bool going = true;
    // Only the names and the directory bit are needed here: the files were
    // looked at by the search that copied them, and each subdirectory is
    // read by its own copy.
    int found = command_find_first(spec, dos::ATTR_DIRECTORY | dos::SEARCH_NAMES_ONLY, &block);
    for (; found >= 0 && going; found = dos_find_next(&block)) {
        if (!(block.attribute & dos::ATTR_DIRECTORY) || block.name[0] == '.') continue;
        char source[BATCH_PATH_SIZE], target[BATCH_PATH_SIZE];
        going = text::join_path(source, source_dir, block.name, sizeof source) &&
                text::join_path(target, target_dir, block.name, sizeof target) &&
                copy_tree(run, source, target);
    }
    dos_find_close(&block);
    if (going && search_failed(found)) {
        show_copy_error(dos::ERR_READ_FAULT, spec);
        return false;
    }
    return going;
}

// Whether a file of the source directory would be copied onto itself (the
// target is there and is the same file, however it is named).
bool onto_itself(const Xcopy& run, const char* source_dir, const char* target_dir) {
    if (run.make_target) return false;  // nothing is there yet
    char spec[BATCH_PATH_SIZE];
    if (!text::join_path(spec, source_dir, run.pattern, sizeof spec)) return false;
    dos::FindBlock block;
    bool itself = false;
    for (int found = command_find_first(spec, dos::ATTR_READ_ONLY, &block); found >= 0 && !itself;
         found = dos_find_next(&block)) {
        char source[BATCH_PATH_SIZE], target[BATCH_PATH_SIZE];
        itself = text::join_path(source, source_dir, block.name, sizeof source) &&
                 target_of(run, target_dir, block.name, target, sizeof target) &&
                 copy_onto_itself(source, target);
    }
    dos_find_close(&block);
    return itself;
}

// Whether the target (not there yet) is one file: the user says F or D.
int ask_target_kind(const char* target) {
    char question[BATCH_PATH_SIZE + sizeof batch_msg::XCOPY_ASK];
    std::snprintf(question, sizeof question, batch_msg::XCOPY_ASK, target);
    return ask_choice(question, "FD");
}

// Where the files come from and go to; XCOPY_OK or the ERRORLEVEL to stop with.
int plan_xcopy(Xcopy* run, const char* source, char* source_dir, char* target) {
    if (is_directory(source)) {
        text::copy_bounded(source_dir, source, BATCH_PATH_SIZE);
        text::copy_bounded(run->pattern, "*.*", sizeof run->pattern);
    } else {
        split_path(source, source_dir, BATCH_PATH_SIZE, run->pattern, sizeof run->pattern);
    }
    int drive = path_drive(source);
    if (drive < 0 || drive >= 26 || !dos_drive_exists(drive)) {
        out_puts(batch_msg::INVALID_DRIVE);
        return XCOPY_USAGE;
    }
    size_t length = std::strlen(target);
    if (target[0] == '\0' || is_directory(target)) return XCOPY_OK;
    run->make_target = target[length - 1] == '\\';
    if (run->make_target) return XCOPY_OK;
    dos::FindBlock block;
    int found = command_find_first(target, dos::ATTR_READ_ONLY, &block);
    dos_find_close(&block);
    if (found < 0) {
        int kind = ask_target_kind(target);
        if (kind == KEY_CTRL_C || kind == KEY_ESCAPE) return XCOPY_BROKEN;
        run->make_target = kind == 'D';
        if (run->make_target) return XCOPY_OK;
    }
    run->to_file = true;
    text::copy_bounded(run->target_file, target, sizeof run->target_file);
    return XCOPY_OK;
}

bool cyclic(const Xcopy& run, const char* source_dir, const char* target) {
    char from[BATCH_PATH_SIZE], to[BATCH_PATH_SIZE];
    if (!run.subdirectories || run.to_file || !full_path(source_dir, from, sizeof from) ||
        !full_path(target, to, sizeof to))
        return false;
    size_t length = std::strlen(from);
    return std::strncmp(from, to, length) == 0 &&
           (to[length] == '\0' || to[length] == '\\' || from[length - 1] == '\\');
}

}  // namespace

int parse_xcopy(const char* rest, Xcopy* run, char* source, char* target) {
    Words words;
    split_words(rest, true, &words);
    int files = 0;
    for (int i = 0; i < words.count; ++i) {
        const char* word = words.word[i];
        if (is_switch(word, "/S")) {
            run->subdirectories = true;
        } else if (is_switch(word, "/E")) {
            run->empty_too = true;
        } else if (word[0] == '/') {
            if (!is_switch(word, "/Y") && !is_switch(word, "/-Y") && !is_switch(word, "/V")) {
                out_printf(batch_msg::INVALID_SWITCH, word);
                return XCOPY_USAGE;
            }
        } else if (files < 2) {
            text::copy_bounded(files++ == 0 ? source : target, word, BATCH_PATH_SIZE);
        } else {
            out_printf(batch_msg::TOO_MANY_PARAMETERS, word);
            return XCOPY_USAGE;
        }
    }
    if (files == 0) out_puts(batch_msg::PARAMETER_MISSING);
    run->empty_too = run->empty_too && run->subdirectories;
    return files == 0 ? XCOPY_USAGE : XCOPY_OK;
}

void command_xcopy(BatchSession* session, BatchFrame*, const char* rest) {
    Xcopy run{};
    char source[BATCH_PATH_SIZE] = {}, target[BATCH_PATH_SIZE] = {}, source_dir[BATCH_PATH_SIZE];
    session->errorlevel = parse_xcopy(rest, &run, source, target);
    if (session->errorlevel != XCOPY_OK) return;
    if ((session->errorlevel = plan_xcopy(&run, source, source_dir, target)) != XCOPY_OK) return;
    // Refused before anything is made or copied.
    if (cyclic(run, source_dir, target)) {
        out_puts(batch_msg::XCOPY_CYCLIC);
        session->errorlevel = XCOPY_USAGE;
        return;
    }
    if (onto_itself(run, source_dir, target)) {
        out_puts(batch_msg::ONTO_ITSELF);
        session->errorlevel = XCOPY_USAGE;
        return;
    }
    if (run.make_target) {
        int result = make_tree(target);
        if (result < 0) {
            note_write_protect(result, target);
            out_puts(batch_msg::UNABLE_TO_CREATE_DIRECTORY);
            session->errorlevel = XCOPY_WRITE;
            return;
        }
    }
    out_puts(batch_msg::XCOPY_READING);
    bool written = copy_tree(&run, source_dir, target);
    if (!written && run.level == XCOPY_USAGE) {  // a file onto itself, found on the way
        session->errorlevel = XCOPY_USAGE;
        return;
    }
    if (written && run.copied == 0) out_printf(batch_msg::FILE_NOT_FOUND_NAME, source);
    out_printf(batch_msg::XCOPY_COPIED, run.copied);
    session->errorlevel = !written ? XCOPY_WRITE : run.copied == 0 ? XCOPY_NONE : XCOPY_OK;
}
