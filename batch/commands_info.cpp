// DIR, VER, VOL, PATH, BREAK, VERIFY and PROMPT.
#include <cstdio>
#include <cstring>

#include "batch/commands.h"
#include "batch/environment.h"
#include "batch/keys.h"
#include "batch/messages.h"
#include "batch/output.h"
#include "batch/paths.h"
#include "batch/text.h"
#include "common/text.h"
#include "platform/clib/dos_calls.h"

namespace {

constexpr unsigned SHOWN = dos::ATTR_DIRECTORY;  // DIR shows no hidden or system entry
constexpr int PAGE_LINES = 23;
constexpr int WIDE_COLUMNS = 5;

struct Dir {
    bool wide = false;            // /W
    bool bare = false;            // /B
    bool subdirectories = false;  // /S
    bool pages = false;           // /P
    char pattern[BATCH_ARG_SIZE];
    int lines = 0;   // shown on this page
    int column = 0;  // of /W
    long files = 0, total_files = 0;
    unsigned long long bytes = 0, total_bytes = 0;
    int directories_listed = 0;
    bool ended = false;             // Ctrl+C at a page's pause
    char current[BATCH_PATH_SIZE];  // the directory being listed (for "continuing")
    BatchSession* session;
};

// A number with commas between the thousands ("1,234,567").
void with_commas(unsigned long long value, char* out, int size) {
    char digits[32];
    int length = std::snprintf(digits, sizeof digits, "%llu", value);
    int used = 0;
    for (int i = 0; i < length && used < size - 1; ++i) {
        if (i > 0 && (length - i) % 3 == 0 && used < size - 1) out[used++] = ',';
        if (used < size - 1) out[used++] = digits[i];
    }
    out[used] = '\0';
}

// One line of output; with /P a pause after each page.
void line(Dir* dir, const char* text) {
    out_puts(text);
    out_putc('\n');
    if (!dir->pages || ++dir->lines < PAGE_LINES) return;
    dir->lines = 0;
    out_puts(batch_msg::PAUSE);
    int key = in_getch();
    out_puts("\n");
    if (key == KEY_CTRL_C) {
        dir->ended = true;  // the listing ends; the batch job ends on Y
        ask_terminate(dir->session);
        return;
    }
    char text_line[BATCH_PATH_SIZE + 16];
    std::snprintf(text_line, sizeof text_line, batch_msg::DIR_CONTINUING, dir->current);
    out_puts(text_line);
    out_putc('\n');
    ++dir->lines;
}

void volume_lines(Dir* dir, int drive) {
    char text[64];
    std::snprintf(text, sizeof text, batch_msg::VOLUME_NO_LABEL, 'A' + drive);
    out_putc('\n');
    line(dir, text);
}

void entry_line(Dir* dir, const char* directory, const dos::FindBlock& block) {
    bool is_dir = (block.attribute & dos::ATTR_DIRECTORY) != 0;
    char text[BATCH_PATH_SIZE + 64];
    if (dir->bare) {
        if (is_dir && block.name[0] == '.') return;
        char full[BATCH_PATH_SIZE];
        if (dir->subdirectories && text::join_path(full, directory, block.name, sizeof full)) {
            char shown[BATCH_PATH_SIZE];
            if (!full_path(full, shown, sizeof shown))
                text::copy_bounded(shown, full, sizeof shown);
            line(dir, shown);
        } else {
            line(dir, block.name);
        }
        return;
    }
    if (dir->wide) {
        char name[16];
        std::snprintf(name, sizeof name, is_dir ? "[%s]" : "%s", block.name);
        out_printf("%-16s", name);
        if (++dir->column == WIDE_COLUMNS) {
            dir->column = 0;
            line(dir, "");
        }
        return;
    }
    char base[9] = {}, extension[4] = {};
    const char* dot = block.name[0] == '.' ? nullptr : std::strchr(block.name, '.');
    size_t base_length = dot ? static_cast<size_t>(dot - block.name) : std::strlen(block.name);
    std::memcpy(base, block.name, base_length < 8 ? base_length : 8);
    if (dot) text::copy_bounded(extension, dot + 1, sizeof extension);
    char size[24];
    if (is_dir)
        text::copy_bounded(size, "<DIR>", sizeof size);
    else
        with_commas(block.size, size, sizeof size);
    int hour = block.time >> 11, minute = (block.time >> 5) & 63;
    int day = block.date & 31, month = (block.date >> 5) & 15,
        year = (1980 + (block.date >> 9)) % 100;
    int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    if (is_dir)
        std::snprintf(text, sizeof text, "%-8s %-3s %-13s %02d-%02d-%02d  %2d:%02d%c", base,
                      extension, "<DIR>", month, day, year, hour12, minute, hour < 12 ? 'a' : 'p');
    else
        std::snprintf(text, sizeof text, "%-8s %-3s%14s %02d-%02d-%02d  %2d:%02d%c", base,
                      extension, size, month, day, year, hour12, minute, hour < 12 ? 'a' : 'p');
    line(dir, text);
}

void end_wide_row(Dir* dir) {
    if (dir->wide && dir->column > 0) {
        dir->column = 0;
        line(dir, "");
    }
}

void count_line(Dir* dir, long files, unsigned long long bytes) {
    char number[32], text[80];
    with_commas(bytes, number, sizeof number);
    std::snprintf(text, sizeof text, batch_msg::DIR_FILES, files, number);
    line(dir, text);
}

// The entries of one directory; with /S then those of its subdirectories.
void list_directory(Dir* dir, const char* directory) {
    char spec[BATCH_PATH_SIZE];
    if (!text::join_path(spec, directory, dir->pattern, sizeof spec) || dir->ended) return;
    full_path(directory[0] != '\0' ? directory : ".", dir->current, sizeof dir->current);
    long files = 0;
    unsigned long long bytes = 0;
    bool any = false;
    dos::FindBlock block;
    for (int found = command_find_first(spec, SHOWN, &block); found >= 0 && !dir->ended;
         found = dos_find_next(&block)) {
        if (dir->subdirectories && (block.attribute & dos::ATTR_DIRECTORY) && block.name[0] == '.')
            continue;  // a walk of the tree lists no "." and ".."
        if (!any && !dir->bare) {
            char text[BATCH_PATH_SIZE + 24];
            std::snprintf(text, sizeof text, batch_msg::DIR_OF, dir->current);
            line(dir, text);
            line(dir, "");
        }
        any = true;
        entry_line(dir, directory, block);
        if (!(block.attribute & dos::ATTR_DIRECTORY)) {
            ++files;
            bytes += block.size;
        }
    }
    dos_find_close(&block);
    if (any) {
        end_wide_row(dir);
        ++dir->directories_listed;
        if (!dir->bare) count_line(dir, files, bytes);
        if (!dir->bare && dir->subdirectories) line(dir, "");
    }
    dir->files += files;
    dir->bytes += bytes;
    if (!dir->subdirectories || !text::join_path(spec, directory, "*.*", sizeof spec)) return;
    for (int found = command_find_first(spec, dos::ATTR_DIRECTORY, &block);
         found >= 0 && !dir->ended; found = dos_find_next(&block)) {
        if (!(block.attribute & dos::ATTR_DIRECTORY) || block.name[0] == '.') continue;
        char below[BATCH_PATH_SIZE];
        if (text::join_path(below, directory, block.name, sizeof below)) list_directory(dir, below);
    }
    dos_find_close(&block);
}

bool drive_there(int drive) { return drive >= 0 && drive < 26 && dos_drive_exists(drive); }

// "ON" or "OFF" (any case) into *on; false for anything else.
bool on_or_off(const char* rest, bool* on) {
    char word[8];
    text::copy_bounded(word, skip_blanks(rest), sizeof word);
    text::trim_right(word);
    if (text_equal_nocase(word, "ON"))
        *on = true;
    else if (text_equal_nocase(word, "OFF"))
        *on = false;
    else
        return false;
    return true;
}

// DIR's switches into dir and its one name into files (size
// BATCH_PATH_SIZE); false, with the message shown, for a wrong word.
bool parse_dir(const char* rest, Dir* dir, char* files) {
    Words words;
    split_words(rest, true, &words);
    for (int i = 0; i < words.count; ++i) {
        const char* word = words.word[i];
        if (is_switch(word, "/W"))
            dir->wide = true;
        else if (is_switch(word, "/B"))
            dir->bare = true;
        else if (is_switch(word, "/S"))
            dir->subdirectories = true;
        else if (is_switch(word, "/P"))
            dir->pages = true;
        else if (word[0] == '/') {
            out_printf(batch_msg::INVALID_SWITCH, word);
            return false;
        } else if (files[0] != '\0') {
            out_printf(batch_msg::TOO_MANY_PARAMETERS, word);
            return false;
        } else {
            text::copy_bounded(files, word, BATCH_PATH_SIZE);
        }
    }
    return true;
}

// The lines after the listing: the totals of /S and the bytes free.
void dir_totals(Dir* dir, int drive) {
    if (dir->subdirectories) {
        line(dir, batch_msg::DIR_TOTAL);
        count_line(dir, dir->files, dir->bytes);
    }
    dos::FreeSpace space{};
    if (dos_free_space(drive, &space) < 0) return;
    unsigned long long free_bytes = static_cast<unsigned long long>(space.available_clusters) *
                                    space.sectors_per_cluster * space.bytes_per_sector;
    char number[32], text[80];
    with_commas(free_bytes, number, sizeof number);
    std::snprintf(text, sizeof text, batch_msg::DIR_FREE, number);
    line(dir, text);
}

}  // namespace

void command_dir(BatchSession* session, BatchFrame*, const char* rest) {
    Dir dir{};
    dir.session = session;
    char files[BATCH_PATH_SIZE] = {};
    if (!parse_dir(rest, &dir, files)) return;
    int drive = path_drive(files);
    if (!drive_there(drive)) {
        out_puts(batch_msg::INVALID_DRIVE);
        return;
    }
    char directory[BATCH_PATH_SIZE];
    if (files[0] == '\0' || (files[1] == ':' && files[2] == '\0') ||
        (!has_wildcards(files) && is_directory(files))) {
        text::copy_bounded(directory, files, sizeof directory);
        text::copy_bounded(dir.pattern, "*.*", sizeof dir.pattern);
    } else {
        split_path(files, directory, sizeof directory, dir.pattern, sizeof dir.pattern);
        if (std::strchr(dir.pattern, '.') == nullptr &&
            std::strlen(dir.pattern) + 2 < sizeof dir.pattern)
            std::strcat(dir.pattern, ".*");  // "DIR NAME" is "DIR NAME.*"
    }
    if (!dir.bare) volume_lines(&dir, drive);
    list_directory(&dir, directory);
    if (dir.ended) return;
    if (dir.directories_listed == 0) {
        if (!dir.bare && !dir.subdirectories) {
            char full[BATCH_PATH_SIZE], text[BATCH_PATH_SIZE + 24];
            full_path(directory[0] != '\0' ? directory : ".", full, sizeof full);
            std::snprintf(text, sizeof text, batch_msg::DIR_OF, full);
            line(&dir, text);
            line(&dir, "");
        }
        out_puts(batch_msg::FILE_NOT_FOUND);
        return;
    }
    if (!dir.bare) dir_totals(&dir, drive);
}

void command_ver(BatchSession*, BatchFrame*, const char*) { out_puts(batch_msg::VERSION); }

void command_vol(BatchSession*, BatchFrame*, const char* rest) {
    Words words;
    split_words(rest, true, &words);
    int drive = path_drive(words.count > 0 ? words.word[0] : "");
    if (words.count > 1 || (words.count == 1 && std::strlen(words.word[0]) != 2) ||
        !drive_there(drive)) {
        out_puts(batch_msg::INVALID_DRIVE);
        return;
    }
    out_putc('\n');
    out_printf(batch_msg::VOLUME_NO_LABEL, 'A' + drive);
    out_putc('\n');
}

void command_path(BatchSession* session, BatchFrame*, const char* rest) {
    const char* p = skip_blanks(rest);
    if (*p == '=') p = skip_blanks(p + 1);
    if (*p == '\0') {
        const char* value = batch_env_get(session, "PATH");
        if (value == nullptr)
            out_puts(batch_msg::NO_PATH);
        else
            out_printf("PATH=%s\n", value);
        return;
    }
    char value[BATCH_VALUE_SIZE];
    text::copy_bounded(value, p, sizeof value);
    text::trim_right(value);
    text_upper(value);
    if (std::strcmp(value, ";") == 0) value[0] = '\0';
    if (batch_env_set(session, "PATH", value) < 0) out_puts(batch_msg::OUT_OF_ENVIRONMENT);
}

void command_break(BatchSession* session, BatchFrame*, const char* rest) {
    if (skip_blanks(rest)[0] == '\0') {
        out_printf(batch_msg::BREAK_IS, session->break_on ? "on" : "off");
        return;
    }
    if (!on_or_off(rest, &session->break_on)) out_puts(batch_msg::ON_OR_OFF);
}

void command_verify(BatchSession*, BatchFrame*, const char* rest) {
    if (skip_blanks(rest)[0] == '\0') {
        out_printf(batch_msg::VERIFY_IS, dos_verify() ? "on" : "off");
        return;
    }
    bool on = false;
    if (on_or_off(rest, &on))
        dos_set_verify(on);
    else
        out_puts(batch_msg::ON_OR_OFF);
}

void command_prompt(BatchSession* session, BatchFrame*, const char* rest) {
    // Kept in the environment as DOS keeps it; the echo's prompt stays $p$g.
    batch_env_set(session, "PROMPT", skip_blanks(rest));
}
