// The keyboard while batch programs run: Ctrl+C between commands, the
// question it asks, and one-key answers.
#pragma once

#include "batch/session.h"

constexpr int KEY_CTRL_C = 3;
// Esc, also what the keyboard gives once its input has ended (in the
// installer's tests; the installer itself ends then).
constexpr int KEY_ESCAPE = 27;

// Whether Ctrl+C was typed (a key waiting that is no Ctrl+C stays waiting);
// if so, asks whether to end the batch job and stops the session on Y.
void check_break(BatchSession* session);
// Asks "Terminate batch job (Y/N)?"; Y (or Esc) stops the session.
void ask_terminate(BatchSession* session);
// Shows the question, reads keys until one of choices (upper case letters)
// comes, echoes it and ends the line; returns it, or KEY_CTRL_C / KEY_ESCAPE
// when one of them ends the question.
int ask_choice(const char* question, const char* choices);
