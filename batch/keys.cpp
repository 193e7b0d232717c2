#include "batch/keys.h"

#include <cstring>

#include "batch/messages.h"
#include "batch/output.h"
#include "batch/text.h"
#include "common/text.h"
#include "platform/clib/con_io.h"

void check_break(BatchSession* session) {
    if (con_take_interrupt()) {
        ask_terminate(session);
        return;
    }
    int key = con_poll_key();
    if (key < 0) return;
    if (key != KEY_CTRL_C) {
        con_ungetch(key);
        return;
    }
    ask_terminate(session);
}

void ask_terminate(BatchSession* session) {
    out_puts("^C\n");
    for (;;) {
        int answer = ask_choice(batch_msg::TERMINATE, "YN");
        if (answer == 'Y' || answer == KEY_ESCAPE) session->stopped = true;
        if (answer != KEY_CTRL_C) return;
    }
}

int ask_choice(const char* question, const char* choices) {
    out_puts(question);
    for (;;) {
        int key = in_getch();
        if (key == KEY_CTRL_C) {
            out_puts("^C\n");
            return KEY_CTRL_C;
        }
        if (key == KEY_ESCAPE) {
            out_puts("\n");
            return KEY_ESCAPE;
        }
        char upper = text::ascii_upper(static_cast<char>(key));
        if (key > 0 && std::strchr(choices, upper) != nullptr) {
            out_printf("%c\n", upper);
            return upper;
        }
    }
}
