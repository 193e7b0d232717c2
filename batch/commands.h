// The internal commands: one handler each, given the session, the batch
// program being run and the text after the command's name.
#pragma once

#include "batch/session.h"

using BatchCommand = void (*)(BatchSession* session, BatchFrame* frame, const char* rest);

// The handler of an internal command (name in any case); nullptr for none.
BatchCommand find_command(const char* name);

// Screen and text (commands_screen.cpp).
void command_echo(BatchSession* session, BatchFrame* frame, const char* rest);
void command_rem(BatchSession* session, BatchFrame* frame, const char* rest);
void command_pause(BatchSession* session, BatchFrame* frame, const char* rest);
void command_cls(BatchSession* session, BatchFrame* frame, const char* rest);
void command_type(BatchSession* session, BatchFrame* frame, const char* rest);
// Flow of the batch program (commands_flow.cpp).
void command_goto(BatchSession* session, BatchFrame* frame, const char* rest);
void command_call(BatchSession* session, BatchFrame* frame, const char* rest);
void command_shift(BatchSession* session, BatchFrame* frame, const char* rest);
void command_exit(BatchSession* session, BatchFrame* frame, const char* rest);
void command_set(BatchSession* session, BatchFrame* frame, const char* rest);
// ATTRIB (commands_attrib.cpp).
void command_attrib(BatchSession* session, BatchFrame* frame, const char* rest);
// DIR, VER, VOL, PATH, BREAK, VERIFY, PROMPT (commands_info.cpp).
void command_dir(BatchSession* session, BatchFrame* frame, const char* rest);
void command_ver(BatchSession* session, BatchFrame* frame, const char* rest);
void command_vol(BatchSession* session, BatchFrame* frame, const char* rest);
void command_path(BatchSession* session, BatchFrame* frame, const char* rest);
void command_break(BatchSession* session, BatchFrame* frame, const char* rest);
void command_verify(BatchSession* session, BatchFrame* frame, const char* rest);
void command_prompt(BatchSession* session, BatchFrame* frame, const char* rest);
// CHOICE (commands_choice.cpp).
void command_choice(BatchSession* session, BatchFrame* frame, const char* rest);
// FOR (commands_for.cpp).
void command_for(BatchSession* session, BatchFrame* frame, const char* rest);
// IF (commands_if.cpp).
void command_if(BatchSession* session, BatchFrame* frame, const char* rest);
// Directories (commands_dirs.cpp).
void command_cd(BatchSession* session, BatchFrame* frame, const char* rest);
void command_md(BatchSession* session, BatchFrame* frame, const char* rest);
void command_rd(BatchSession* session, BatchFrame* frame, const char* rest);
// Files (commands_files.cpp).
void command_del(BatchSession* session, BatchFrame* frame, const char* rest);
void command_ren(BatchSession* session, BatchFrame* frame, const char* rest);
// COPY (commands_copy.cpp) and XCOPY (commands_xcopy.cpp).
void command_copy(BatchSession* session, BatchFrame* frame, const char* rest);
void command_xcopy(BatchSession* session, BatchFrame* frame, const char* rest);
