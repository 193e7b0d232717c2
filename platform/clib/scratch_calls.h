// The platform's scratch room as free functions (see scratch::ScratchApi):
// large buffers that do not belong on the stack, and the scratch files a
// signal that ends the program removes.
#pragma once

#include <cstddef>

// An area of at least `bytes` bytes; nullptr when there is no room. Give
// the areas back in the reverse order of taking them.
void* scratch_take(size_t bytes);
void scratch_give_back(void* area);

// The file at the DOS path is the program's own scratch file: a signal that
// ends the program (Ctrl+C, SIGTERM, SIGHUP, SIGPIPE) removes it. 0, or -1
// when its host path cannot be told.
int dos_remove_on_signal(const char* path);
// The file is no longer removed by a signal.
void dos_keep_on_signal(const char* path);
