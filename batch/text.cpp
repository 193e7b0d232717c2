#include "batch/text.h"

#include <cstring>

#include "common/text.h"

bool text_equal_nocase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (text::ascii_upper(*a) != text::ascii_upper(*b)) return false;
    return *a == *b;
}

void text_upper(char* text) {
    for (; *text != '\0'; ++text) *text = text::ascii_upper(*text);
}

const char* skip_blanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

bool is_word_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '='; }

void split_words(const char* text, bool switches, Words* out) {
    out->count = 0;
    const char* p = text;
    while (*p != '\0') {
        while (is_word_separator(*p)) ++p;
        if (*p == '\0') break;
        int length = 0;
        char* word = out->word[out->count < BATCH_WORDS ? out->count : BATCH_WORDS - 1];
        do {
            if (length < BATCH_ARG_SIZE - 1) word[length++] = *p;
            ++p;
        } while (*p != '\0' && !is_word_separator(*p) && !(switches && *p == '/'));
        word[length] = '\0';
        if (out->count < BATCH_WORDS) ++out->count;
    }
}

bool is_switch(const char* word, const char* name) { return text_equal_nocase(word, name); }
