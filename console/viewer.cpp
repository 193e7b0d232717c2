#include "console/viewer.h"

#include <cstring>

#include "console/checked_alloc.h"
#include "console/input.h"
#include "console/line_index.h"
#include "console/strings.h"
#include "console/view_console.h"
#include "platform/api/dos_api.h"
#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"
#include "platform/clib/dos_stdio.h"
#include "platform/clib/scratch_calls.h"

namespace {

constexpr uint16_t MESSAGE_SIZE = 80;
constexpr char STANDBY_TEXT[] = "Please Stand By^Use Arrows to move";
constexpr char BELL = 7;
constexpr int TITLE_ROW = 1;
constexpr int TOP_BAR_ROW = 2;
constexpr int BOTTOM_BAR_ROW = 23;
constexpr int HINT_ROW = 24;
constexpr int LAST_TEXT_ROW = FIRST_TEXT_ROW + VIEW_ROWS - 1;
constexpr int16_t RIGHT_BUTTON_OR_CTRL_B = 2;

// Everything one call of the viewer works on.
struct Viewer {
    DosFile* text;
    DosFile* index;
    char* slots[VIEW_ROWS];
    char line[LINE_SIZE];
    int scrollable;
    int32_t line_count;
    int32_t top_line;
    int32_t bottom_line;
    int16_t column_offset;
    int repeat_count;
};

void release_slots(Viewer* viewer) {
    for (char*& slot : viewer->slots) {
        if (slot != nullptr) checked_free(slot, "XX");
        slot = nullptr;
    }
}

void redraw_all_rows(Viewer* viewer) {
    for (int k = 0; k < VIEW_ROWS; ++k) draw_view_row(k, viewer->column_offset, viewer->slots);
}

void ring_bell() { con_putc(BELL); }

// Fetches line `line` into slot k and draws it; on failure rings, ends a
// repeated step and leaves the row blank.
void fill_slot(Viewer* viewer, int k, int32_t line) {
    if (!fetch_line(viewer->index, viewer->text, line, viewer->line)) {
        ring_bell();
        viewer->repeat_count = 0;
        viewer->slots[k][0] = '\0';
        return;
    }
    strip_control_chars(viewer->line);
    text::copy_bounded(viewer->slots[k], viewer->line, LINE_SIZE);
    draw_view_row(k, viewer->column_offset, viewer->slots);
}

void line_down(Viewer* viewer) {
    if (!viewer->scrollable || viewer->bottom_line >= viewer->line_count) return;
    scroll_window(1, FIRST_TEXT_ROW, VIEW_COLUMNS, LAST_TEXT_ROW, 1);
    ++viewer->top_line;
    ++viewer->bottom_line;
    for (int k = 0; k < VIEW_ROWS - 1; ++k) std::strcpy(viewer->slots[k], viewer->slots[k + 1]);
    fill_slot(viewer, VIEW_ROWS - 1, viewer->bottom_line);
}

void line_up(Viewer* viewer) {
    if (!viewer->scrollable || viewer->top_line == 0) return;
    for (int k = VIEW_ROWS - 1; k > 0; --k) std::strcpy(viewer->slots[k], viewer->slots[k - 1]);
    scroll_window(1, FIRST_TEXT_ROW, VIEW_COLUMNS, LAST_TEXT_ROW, -1);
    --viewer->top_line;
    --viewer->bottom_line;
    fill_slot(viewer, 0, viewer->top_line);
}

int16_t longest_slot_offset(const Viewer* viewer) {
    int longest = 0;
    for (const char* slot : viewer->slots) {
        int length = static_cast<int>(std::strlen(slot));
        if (length > longest) longest = length;
    }
    int offset = longest - VIEW_COLUMNS;
    if (offset < 0) offset = 0;
    if (offset > COLUMN_LIMIT) offset = COLUMN_LIMIT;
    return static_cast<int16_t>(offset);
}

void run_action(Viewer* viewer, int16_t code) {
    switch (code) {
        case KEY_DOWN:
            line_down(viewer);
            break;
        case KEY_UP:
            line_up(viewer);
            break;
        case KEY_RIGHT:
            if (viewer->column_offset + COLUMN_STEP < COLUMN_LIMIT)
                viewer->column_offset += COLUMN_STEP;
            redraw_all_rows(viewer);
            break;
        case KEY_LEFT:
            viewer->column_offset -= COLUMN_STEP;
            if (viewer->column_offset < 0) viewer->column_offset = 0;
            redraw_all_rows(viewer);
            break;
        case KEY_HOME:
            viewer->column_offset = 0;
            redraw_all_rows(viewer);
            break;
        case KEY_END:
            viewer->column_offset = longest_slot_offset(viewer);
            redraw_all_rows(viewer);
            break;
        default:
            break;
    }
}

// Obtains the slots and reads the first 20 lines into them, then indexes
// the rest of the file. 0, -2 when a slot cannot be obtained, or -3 when
// the index file could not be written whole.
int build_index(Viewer* viewer) {
    int32_t first_offsets[VIEW_ROWS];
    bool end_of_file = false;
    for (int k = 0; k < VIEW_ROWS; ++k) {
        viewer->slots[k] = static_cast<char*>(checked_alloc(LINE_SIZE, "XX"));
        if (viewer->slots[k] == nullptr) return -2;
        first_offsets[k] = current_line_offset(viewer->text);
        if (first_offsets[k] < 0 || !read_text_line(viewer->text, viewer->line)) {
            // Every later entry is the offset where the reads stopped.
            if (first_offsets[k] < 0) first_offsets[k] = k > 0 ? first_offsets[k - 1] : 0;
            end_of_file = true;
            viewer->slots[k][0] = '\0';
        } else {
            strip_control_chars(viewer->line);
            text::copy_bounded(viewer->slots[k], viewer->line, LINE_SIZE);
        }
    }
    write_index_entries(viewer->index, first_offsets, VIEW_ROWS);
    if (end_of_file) viewer->scrollable = 0;
    viewer->line_count = VIEW_ROWS;
    if (!end_of_file) index_remaining_lines(viewer->text, viewer->index, &viewer->line_count);
    dos_fflush(viewer->index);
    // A write that failed (a full disk) leaves an index that would lead
    // the scrolling astray: it is taken as an index that cannot be made.
    if (dos_ferror(viewer->index)) return -3;
    return 0;
}

// The title, the two bars and the stand-by message.
void draw_frame(const char* title, const char* standby) {
    goto_row_col(TITLE_ROW, 1);
    con_puts(title);
    con_set_attribute(bar_attr);
    goto_row_col(TOP_BAR_ROW, 1);
    put_repeated(VIEW_COLUMNS, ' ');
    goto_row_col(FIRST_TEXT_ROW, 1);
    con_puts(standby);
    goto_row_col(BOTTOM_BAR_ROW, 1);
    put_repeated(VIEW_COLUMNS, ' ');
    con_set_attribute(normal_attr);
    con_flush();
}

// Opens the text and the index file, which a signal that ends the program
// takes with it (it is the viewer's own). 0, -1 (the text) or -3 (the index).
int open_files(Viewer* viewer, const char* path) {
    viewer->text = dos_fopen(path, "rb");
    if (viewer->text == nullptr) return -1;
    viewer->index = dos_fopen(INDEX_FILE_NAME, "wb+");
    if (viewer->index == nullptr) {
        dos_fclose(viewer->text);
        return -3;
    }
    dos_remove_on_signal(INDEX_FILE_NAME);
    dos_fseek(viewer->index, 0, dos::SEEK_FROM_START);
    return 0;
}

// Reads keys and runs their steps until Esc or the right button.
void run_key_loop(Viewer* viewer) {
    for (;;) {
        con_flush();
        int16_t code = get_key();
        if (code == KEY_ESC || code == RIGHT_BUTTON_OR_CTRL_B) break;
        viewer->repeat_count = 1;
        if (code == KEY_PGDN) {
            viewer->repeat_count = PAGE_STEPS;
            code = KEY_DOWN;
        } else if (code == KEY_PGUP) {
            viewer->repeat_count = PAGE_STEPS;
            code = KEY_UP;
        }
        while (viewer->repeat_count > 0) {
            run_action(viewer, code);
            --viewer->repeat_count;
        }
    }
}

}  // namespace

int16_t view_text_file(const char* title, const char* path) {
    con_set_attribute(normal_attr);
    con_clear_screen();

    char* message = static_cast<char*>(checked_alloc(MESSAGE_SIZE, "%standby"));
    if (message == nullptr) return -2;  // the texts it would hold cannot be shown
    text::copy_bounded(message, STANDBY_TEXT, MESSAGE_SIZE);
    char* caret = std::strchr(message, '^');
    *caret = '\0';
    const char* standby = message;
    const char* hint = caret + 1;

    Viewer viewer{};
    viewer.scrollable = 1;
    viewer.column_offset = 0;

    draw_frame(title, standby);

    int opened = open_files(&viewer, path);
    if (opened != 0) {
        checked_free(message, "$standby");
        return static_cast<int16_t>(opened);
    }
    int built = build_index(&viewer);
    if (built != 0) {
        dos_keep_on_signal(INDEX_FILE_NAME);
        release_slots(&viewer);
        dos_fclose(viewer.index);
        dos_fclose(viewer.text);
        checked_free(message, "$standby");
        if (built == -3) dos_remove(INDEX_FILE_NAME);
        return static_cast<int16_t>(built);
    }

    redraw_all_rows(&viewer);
    viewer.top_line = 0;
    viewer.bottom_line = VIEW_ROWS - 1;
    goto_row_col(HINT_ROW, 1);
    con_puts(hint);
    motion_axes = AXIS_VERTICAL | AXIS_HORIZONTAL;

    // Into a file or a pipe with the keys on a terminal nobody reads the
    // screen, and no key will come: the transcript takes the whole text, as
    // a pager's does then, and the viewer closes.
    if (con_output_unseen())
        while (viewer.scrollable && viewer.bottom_line + 1 < viewer.line_count) line_down(&viewer);
    else
        run_key_loop(&viewer);

    dos_keep_on_signal(INDEX_FILE_NAME);
    dos_fclose(viewer.index);
    dos_fclose(viewer.text);
    checked_free(message, "$standby");
    dos_remove(INDEX_FILE_NAME);
    release_slots(&viewer);
    return 0;
}
