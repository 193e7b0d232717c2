// The names of the internal commands.
#include "batch/commands.h"
#include "batch/text.h"

namespace {

struct CommandEntry {
    const char* name;
    BatchCommand handler;
};

const CommandEntry COMMANDS[] = {
    {"ATTRIB", command_attrib}, {"BREAK", command_break}, {"CALL", command_call},
    {"CD", command_cd},         {"CHDIR", command_cd},    {"CHOICE", command_choice},
    {"CLS", command_cls},       {"COPY", command_copy},   {"DEL", command_del},
    {"DIR", command_dir},       {"ECHO", command_echo},   {"ERASE", command_del},
    {"EXIT", command_exit},     {"FOR", command_for},     {"GOTO", command_goto},
    {"IF", command_if},         {"MD", command_md},       {"MKDIR", command_md},
    {"PATH", command_path},     {"PAUSE", command_pause}, {"PROMPT", command_prompt},
    {"RD", command_rd},         {"REM", command_rem},     {"REN", command_ren},
    {"RENAME", command_ren},    {"RMDIR", command_rd},    {"SET", command_set},
    {"SHIFT", command_shift},   {"TYPE", command_type},   {"VER", command_ver},
    {"VERIFY", command_verify}, {"VOL", command_vol},     {"XCOPY", command_xcopy},
};

}  // namespace

BatchCommand find_command(const char* name) {
    for (const CommandEntry& entry : COMMANDS)
        if (text_equal_nocase(entry.name, name)) return entry.handler;
    return nullptr;
}
