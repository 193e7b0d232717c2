// The batch programs' copy of the environment: SET changes it, the host's
// environment (the installer's) stays as it is.
#pragma once

#include "batch/session.h"

// The value of a variable (name in any case): the batch programs' own, or
// else the host's (not for PATH, whose host value names host directories);
// nullptr when it has none.
const char* batch_env_get(const BatchSession* session, const char* name);
// Sets a variable (an empty value removes it); -1 when the table is full.
int batch_env_set(BatchSession* session, const char* name, const char* value);
// Shows the variables SET gave values, one "NAME=value" a line.
void batch_env_list(const BatchSession* session);
