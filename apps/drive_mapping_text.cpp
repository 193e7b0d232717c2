#include "apps/drive_mapping_text.h"

#include <cstring>

namespace {

// The value of the variable, or nullptr when the environment lacks it.
const char* variable(char* const* environment, const char* name) {
    size_t length = std::strlen(name);
    for (char* const* entry = environment; entry && *entry; ++entry)
        if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=')
            return *entry + length + 1;
    return nullptr;
}

// DOS_DRIVE_<letter>, or dos_drive_<letter> when that one is missing or
// empty, as the drive layer reads them.
const char* drive_variable(char* const* environment, char letter) {
    char name[] = "DOS_DRIVE_?";
    name[10] = letter;
    const char* value = variable(environment, name);
    if (value && value[0] != '\0') return value;
    char lower[] = "dos_drive_?";
    lower[10] = static_cast<char>(letter - 'A' + 'a');
    const char* other = variable(environment, lower);
    return other ? other : value;
}

// "disk1", "disk2", ... : the value split on ':', empty parts left out.
std::string disk_list(const std::string& value, int* count) {
    std::string text;
    *count = 0;
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find(':', start);
        if (end == std::string::npos) end = value.size();
        if (end > start) {
            text += "\n      disk " + std::to_string(++*count) + ": " +
                    value.substr(start, end - start);
        }
        start = end + 1;
    }
    return text;
}

}  // namespace

std::string drive_mapping_text(char* const* environment) {
    std::string text;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const char* value = drive_variable(environment, letter);
        if (!value) continue;
        std::string line = std::string("  ") + letter + ":  ";
        int disks = 0;
        std::string disks_text = disk_list(value, &disks);
        if (disks == 0)
            line += "(no directory given: not mapped)";
        else if (disks == 1 && std::strchr(value, ':') == nullptr)
            line += value;
        else
            line += "changer with " + std::to_string(disks) + " disk" + (disks == 1 ? "" : "s") +
                    disks_text;
        text += line + "\n";
    }
    if (text.empty()) text = "  none set (C: is the current directory, no other drive exists)\n";
    return text;
}
