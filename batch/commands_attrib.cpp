// ATTRIB [+R|-R] [+A|-A] [+S|-S] [+H|-H] [files] [/S]: lists or changes the
// attributes of files. A host folder keeps only the read-only bit (as the
// file's write permission).
#include <cstdio>
#include <cstring>

#include "batch/commands.h"
#include "batch/messages.h"
#include "batch/output.h"
#include "batch/paths.h"
#include "batch/text.h"
#include "common/text.h"
#include "platform/clib/dos_calls.h"

namespace {

constexpr unsigned FILES = dos::ATTR_READ_ONLY | dos::ATTR_HIDDEN | dos::ATTR_SYSTEM;
constexpr unsigned CHANGEABLE =
    dos::ATTR_READ_ONLY | dos::ATTR_HIDDEN | dos::ATTR_SYSTEM | dos::ATTR_ARCHIVE;

struct Attrib {
    unsigned set = 0;    // bits to turn on
    unsigned clear = 0;  // bits to turn off
    bool subdirectories = false;
    char pattern[BATCH_ARG_SIZE];
    int found = 0;
};

unsigned attribute_bit(char letter) {
    switch (text::ascii_upper(letter)) {
        case 'R':
            return dos::ATTR_READ_ONLY;
        case 'A':
            return dos::ATTR_ARCHIVE;
        case 'S':
            return dos::ATTR_SYSTEM;
        case 'H':
            return dos::ATTR_HIDDEN;
        default:
            return 0;
    }
}

void show(const char* path, unsigned attributes) {
    char full[BATCH_PATH_SIZE];
    if (!full_path(path, full, sizeof full)) text::copy_bounded(full, path, sizeof full);
    out_printf("%c    %c%c%c     %s\n", (attributes & dos::ATTR_ARCHIVE) ? 'A' : ' ',
               (attributes & dos::ATTR_SYSTEM) ? 'S' : ' ',
               (attributes & dos::ATTR_HIDDEN) ? 'H' : ' ',
               (attributes & dos::ATTR_READ_ONLY) ? 'R' : ' ', full);
}

void change(const Attrib& run, const char* path, unsigned attributes) {
    unsigned wanted = ((attributes & CHANGEABLE) | run.set) & ~run.clear;
    if (wanted == (attributes & CHANGEABLE)) return;
    int result = dos_setfileattr(path, wanted);
    if (result >= 0) return;
    char full[BATCH_PATH_SIZE];
    if (!full_path(path, full, sizeof full)) text::copy_bounded(full, path, sizeof full);
    if (result == dos::ERR_INVALID_FUNCTION)
        out_printf(batch_msg::ATTRIB_NOT_KEPT, full);
    else if (result == dos::ERR_WRITE_PROTECTED)
        out_puts(batch_msg::WRITE_PROTECT);
    else
        out_printf(batch_msg::ACCESS_DENIED_NAME, full);
}

// The files of one directory, then (with /S) of its subdirectories.
void attrib_in(Attrib* run, const char* directory) {
    char spec[BATCH_PATH_SIZE];
    if (!text::join_path(spec, directory, run->pattern, sizeof spec)) return;
    dos::FindBlock block;
    for (int found = command_find_first(spec, FILES, &block); found >= 0;
         found = dos_find_next(&block)) {
        if (block.attribute & dos::ATTR_DIRECTORY) continue;
        char path[BATCH_PATH_SIZE];
        if (!text::join_path(path, directory, block.name, sizeof path)) continue;
        ++run->found;
        if (run->set == 0 && run->clear == 0)
            show(path, block.attribute);
        else
            change(*run, path, block.attribute);
    }
    dos_find_close(&block);
    if (!run->subdirectories || !text::join_path(spec, directory, "*.*", sizeof spec)) return;
    for (int found = command_find_first(spec, dos::ATTR_DIRECTORY | FILES, &block); found >= 0;
         found = dos_find_next(&block)) {
        if (!(block.attribute & dos::ATTR_DIRECTORY) || block.name[0] == '.') continue;
        char below[BATCH_PATH_SIZE];
        if (text::join_path(below, directory, block.name, sizeof below)) attrib_in(run, below);
    }
    dos_find_close(&block);
}

}  // namespace

void command_attrib(BatchSession*, BatchFrame*, const char* rest) {
    Words words;
    split_words(rest, true, &words);
    Attrib run;
    char files[BATCH_PATH_SIZE] = {};
    for (int i = 0; i < words.count; ++i) {
        const char* word = words.word[i];
        unsigned bit =
            (word[0] == '+' || word[0] == '-') && word[2] == '\0' ? attribute_bit(word[1]) : 0;
        if (bit != 0) {
            (word[0] == '+' ? run.set : run.clear) |= bit;
            (word[0] == '+' ? run.clear : run.set) &= ~bit;
        } else if (is_switch(word, "/S")) {
            run.subdirectories = true;
        } else if (word[0] == '/') {
            out_printf(batch_msg::INVALID_SWITCH, word);
            return;
        } else if (word[0] == '+' || word[0] == '-' || files[0] != '\0') {
            out_printf(batch_msg::PARAMETER_FORMAT, word);
            return;
        } else {
            text::copy_bounded(files, word, sizeof files);
        }
    }
    char directory[BATCH_PATH_SIZE];
    if (files[0] == '\0') {
        directory[0] = '\0';
        text::copy_bounded(run.pattern, "*.*", sizeof run.pattern);
    } else if (!has_wildcards(files) && is_directory(files)) {
        text::copy_bounded(directory, files, sizeof directory);
        text::copy_bounded(run.pattern, "*.*", sizeof run.pattern);
    } else {
        split_path(files, directory, sizeof directory, run.pattern, sizeof run.pattern);
    }
    attrib_in(&run, directory);
    if (run.found == 0) {
        char full[BATCH_PATH_SIZE], spec[BATCH_PATH_SIZE];
        text::join_path(spec, directory, run.pattern, sizeof spec);
        if (!full_path(spec, full, sizeof full)) text::copy_bounded(full, spec, sizeof full);
        out_printf(batch_msg::FILE_NOT_FOUND_NAME, full);
    }
}
