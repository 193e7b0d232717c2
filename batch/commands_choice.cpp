// CHOICE [/C[:]keys] [/N] [/S] [/T[:]c,nn] [text]: asks for one of the keys
// and sets ERRORLEVEL to its position (1 for the first); 255 for wrong
// parameters, 0 when Ctrl+C or Esc (also the end of the keyboard input)
// ended the question.
#include <cstdio>
#include <cstring>

#include "batch/commands.h"
#include "batch/keys.h"
#include "batch/messages.h"
#include "batch/output.h"
#include "batch/text.h"
#include "common/text.h"
#include "platform/clib/con_io.h"
#include "platform/clib/host_calls.h"

namespace {

constexpr int CHOICE_WRONG = 255;
constexpr int MAX_KEYS = 36;

struct Choice {
    char keys[MAX_KEYS + 1] = "YN";
    bool show_keys = true;    // not /N
    bool exact_case = false;  // /S
    int default_key = 0;      // /T's c, 0 without /T
    int seconds = 0;
    char text[BATCH_LINE_SIZE] = {};
};

bool take_keys(const char* value, Choice* choice) {
    if (*value == ':') ++value;
    size_t length = std::strlen(value);
    if (length == 0 || length > MAX_KEYS) return false;
    std::memcpy(choice->keys, value, length + 1);
    return true;
}

// "c,nn": the key chosen after nn seconds (0 to 99).
bool take_timeout(const char* value, Choice* choice) {
    if (*value == ':') ++value;
    if (value[0] == '\0' || value[1] != ',') return false;
    const char* digits = value + 2;
    size_t count = std::strspn(digits, "0123456789");
    if (count == 0 || count > 2 || digits[count] != '\0') return false;
    choice->default_key = static_cast<unsigned char>(value[0]);
    choice->seconds = digits[0] - '0';
    if (count == 2) choice->seconds = choice->seconds * 10 + digits[1] - '0';
    return true;
}

// The word at p up to a blank into word; what follows it.
const char* take_word(const char* p, char* word, int size) {
    int length = 0;
    while (*p != '\0' && *p != ' ' && *p != '\t') {
        if (length < size - 1) word[length++] = *p;
        ++p;
    }
    word[length] = '\0';
    return p;
}

// One switch; false (having said why) for a wrong one.
bool take_switch(const char* word, Choice* choice) {
    char name = text::ascii_upper(word[1]);
    bool bare = word[2] == '\0';
    if (name == 'C' && take_keys(word + 2, choice)) return true;
    if (name == 'N' && bare) {
        choice->show_keys = false;
        return true;
    }
    if (name == 'S' && bare) {
        choice->exact_case = true;
        return true;
    }
    if (name == 'T' && take_timeout(word + 2, choice)) return true;
    if (name == 'C')
        out_puts(batch_msg::CHOICE_BAD_KEYS);
    else if (name == 'T')
        out_puts(batch_msg::CHOICE_BAD_TIMEOUT);
    else
        out_printf(batch_msg::CHOICE_BAD_SWITCH, word);
    return false;
}

// The switches (before or after the text) and the text: its words as
// written, or what stands between quotes (which may hold a '/').
bool parse_choice(const char* rest, Choice* choice) {
    int used = 0;
    for (const char* p = skip_blanks(rest); *p != '\0'; p = skip_blanks(p)) {
        if (*p == '/') {
            char word[BATCH_ARG_SIZE];
            p = take_word(p, word, sizeof word);
            if (!take_switch(word, choice)) return false;
            continue;
        }
        const char* start = p;
        const char* end;
        if (*p == '"') {
            ++start;
            const char* close = std::strchr(start, '"');
            end = close != nullptr ? close : start + std::strlen(start);
            p = close != nullptr ? close + 1 : end;
        } else {
            while (*p != '\0' && !(*p == ' ' && skip_blanks(p)[0] == '/')) ++p;
            end = p;
        }
        if (used > 0 && used < BATCH_LINE_SIZE - 1) choice->text[used++] = ' ';
        for (const char* c = start; c < end && used < BATCH_LINE_SIZE - 1; ++c)
            choice->text[used++] = *c;
        choice->text[used] = '\0';
    }
    if (!choice->exact_case) text_upper(choice->keys);
    return true;
}

// The position (from 1) of key among the keys; 0 for none.
int position(const Choice& choice, int key) {
    char wanted = static_cast<char>(key);
    if (!choice.exact_case) wanted = text::ascii_upper(wanted);
    const char* at = key > 0 ? std::strchr(choice.keys, wanted) : nullptr;
    return at != nullptr ? static_cast<int>(at - choice.keys) + 1 : 0;
}

void show_question(const Choice& choice) {
    out_puts(choice.text);
    if (!choice.show_keys) return;
    out_putc('[');
    for (int i = 0; choice.keys[i] != '\0'; ++i) {
        if (i > 0) out_putc(',');
        out_putc(choice.keys[i]);
    }
    out_puts("]?");
}

// Waits for a key until the time of /T has passed; false when it has.
bool key_in_time(int64_t deadline) {
    for (;;) {
        int64_t left = deadline - host_clock_ms();
        if (left <= 0) return false;
        if (in_wait_key(left > 100000 ? 100000 : static_cast<int>(left))) return true;
    }
}

}  // namespace

void command_choice(BatchSession* session, BatchFrame*, const char* rest) {
    Choice choice;
    if (!parse_choice(rest, &choice)) {
        session->errorlevel = CHOICE_WRONG;
        return;
    }
    if (choice.default_key != 0 && position(choice, choice.default_key) == 0) {
        out_puts(batch_msg::CHOICE_BAD_DEFAULT);
        session->errorlevel = CHOICE_WRONG;
        return;
    }
    show_question(choice);
    int64_t deadline = host_clock_ms() + choice.seconds * 1000;
    for (;;) {
        int key;
        if (choice.default_key != 0 && !key_in_time(deadline))
            key = choice.default_key;
        else
            key = in_getch();
        if (key == KEY_CTRL_C) {
            session->errorlevel = 0;
            ask_terminate(session);
            return;
        }
        if (key == KEY_ESCAPE) {
            out_puts("\n");
            session->errorlevel = 0;
            return;
        }
        int at = position(choice, key);
        if (at > 0) {
            out_printf("%c\n", choice.keys[at - 1]);
            session->errorlevel = at;
            return;
        }
        out_putc('\a');  // not one of the keys
    }
}
