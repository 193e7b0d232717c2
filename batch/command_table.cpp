// The names of the internal commands.
#include "batch/commands.h"
#include "batch/text.h"

namespace {

struct CommandEntry {
    const char* name;
    BatchCommand handler;
};

const CommandEntry COMMANDS[] = {
    {"CALL", command_call},     {"CD", command_cd},       {"CHDIR", command_cd},
    {"CHOICE", command_choice}, {"CLS", command_cls},     {"COPY", command_copy},
    {"DEL", command_del},       {"ECHO", command_echo},   {"ERASE", command_del},
    {"FOR", command_for},       {"EXIT", command_exit},   {"GOTO", command_goto},
    {"IF", command_if},         {"MD", command_md},       {"MKDIR", command_md},
    {"PAUSE", command_pause},   {"RD", command_rd},       {"REM", command_rem},
    {"REN", command_ren},       {"RENAME", command_ren},  {"RMDIR", command_rd},
    {"SET", command_set},       {"SHIFT", command_shift}, {"TYPE", command_type},
    {"XCOPY", command_xcopy},
};

}  // namespace

BatchCommand find_command(const char* name) {
    for (const CommandEntry& entry : COMMANDS)
        if (text_equal_nocase(entry.name, name)) return entry.handler;
    return nullptr;
}
