// Small text helpers of the command processor over fixed-size buffers.
#pragma once

#include "batch/session.h"

constexpr int BATCH_WORDS = 16;

// A command's parameters, split as DOS splits them.
struct Words {
    char word[BATCH_WORDS][BATCH_ARG_SIZE];
    int count;
};

bool text_equal_nocase(const char* a, const char* b);
void text_upper(char* text);
const char* skip_blanks(const char* p);
// Space, tab, comma, semicolon and equals sign part a command's words.
bool is_word_separator(char c);
// Splits text into words; with switches, a '/' starts a word of its own
// ("A.TXT/Y" is "A.TXT" and "/Y"). Words past BATCH_WORDS are dropped.
void split_words(const char* text, bool switches, Words* out);
// Whether a word is the switch (case-insensitive; "/Y").
bool is_switch(const char* word, const char* name);
