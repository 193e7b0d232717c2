/*
 * Asks the installer's questions on the console and turns key presses into an answer of 0 or 1 or
 * a directory name. Each key comes through read_prompt_key, and a key outside the accepted set
 * never ends a question, so a routine returns only once it has a valid answer.
 */
#include "installer/services/prompts.h"

#include "installer/services/install_globals.h"
#include "installer/services/prompt_key.h"
#include "platform/clib/con_io.h"

namespace {

constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_ENTER = 13;
constexpr int DIRECTORY_NAME_MAX = DIRECTORY_NAME_SIZE - 1;

}  // namespace

int16_t ask_no_yes(const char* question) {
    con_printf("\n%s\n", question);
    con_printf("\nNO  (0)       YES (1)");
    for (;;) {
        int key = read_prompt_key(false);
        if (key == '1') return 1;
        if (key == '0') return 0;
    }
}

int16_t ask_update_directory(const char* directory) {
    con_printf("\nDo you want to update the %s directory (Y/N)?", directory);
    int key;
    do {
        key = read_prompt_key(true);
    } while (key != 'Y' && key != 'N');
    con_printf("%c\n", key);
    con_clear_screen();
    return key == 'Y' ? 1 : 0;
}

int16_t ask_inch_or_metric(const char* directory, int new_directory) {
    // Parameters are mentioned only for a new directory outside the design edition; otherwise the
    // text speaks of graphics alone.
    if (new_directory && !is_design_edition)
        con_printf("Parameters and graphics have been supplied on this disk for\n");
    else
        con_printf("Graphics have been supplied on this disk for\n");
    con_printf("program set-up in inches or metric.\n\n");
    con_printf("Please select the appropriate number option\n");
    con_printf("for directory %s\n", directory);
    int key;
    do {
        // Inside the loop, so the choices are shown again after a rejected key.
        con_printf("INCH SETUP (0)             METRIC SETUP (1)\n");
        key = read_prompt_key(false);
    } while (key != '0' && key != '1');
    con_clear_screen();
    return key == '1' ? 1 : 0;
}

void read_directory_name(char* buffer) {
    int length = 0;
    for (;;) {
        int key = read_prompt_key(true);
        if (key == KEY_BACKSPACE) {
            if (length > 0) {
                // A backspace only moves the cursor, so a blank overwrites the character and a
                // second backspace returns to its place.
                con_puts("\b \b");
                --length;
            }
        } else if (key == KEY_ENTER) {
            // length is at most 8 here, so the terminator fits; Enter pressed at once gives an
            // empty name.
            buffer[length] = '\0';
            return;
        } else if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
            if (length < DIRECTORY_NAME_MAX) {
                buffer[length++] = static_cast<char>(key);
                con_putc(key);
            }
        }
    }
}
