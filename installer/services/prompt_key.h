// One key press as the installer's prompts see it.
#pragma once

// Reads one key without echo. An extended key (0 and its scan code) is
// read whole and given as 0, so that its scan code is never taken for a
// character; lower-case letters a to z become upper case when fold is set.
int read_prompt_key(bool fold);
