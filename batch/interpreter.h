// Running batch programs: the loop over a program's lines, one command, and
// starting another batch program (CALL, or by its name).
#pragma once

#include "batch/session.h"

// Shows a command after the prompt of the current directory ("C:\DESIGN>"),
// as echo on does; never redirected.
void echo_prompt(const char* text);
// Runs a line's command with its redirections (and a pipe's second part
// after it); its %-replacements made.
void run_line(BatchSession* session, BatchFrame* frame, const char* text);
// Runs one command (its %-replacements made, its redirections taken out).
void run_command(BatchSession* session, BatchFrame* frame, const char* text);
// Runs the frame's lines until it is done or the session has stopped.
void run_frame(BatchSession* session, BatchFrame* frame);
// Fills a frame for the batch program at path: %0 is name, then the words
// of params. False when the path does not fit.
bool setup_frame(BatchFrame* frame, const char* path, const char* name, const char* params);
// Where the batch program a command names is ("NAME", "NAME.BAT", "A:\X\NAME");
// 1: a batch program, with its full path; 0: a program that is no batch
// program, or nothing by that name.
// With search_path (PATH's directories, joined by ';'), a name without a
// directory not found in the current one is looked for there too.
int find_batch_program(const char* word, char* path, int size, const char* search_path = nullptr);
// A program named as a command: a batch program replaces the frame's (or,
// with call, runs and comes back); anything else is a bad command.
void run_program(BatchSession* session, BatchFrame* frame, const char* word, const char* params,
                 bool call);
