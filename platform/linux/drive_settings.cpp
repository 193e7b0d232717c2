/*
 * Presents drive settings as text and warns about environment variables whose names resemble them.
 * The text comes from settings that read_drive_settings parses, while the warnings walk the raw
 * environment and judge each name by itself. Both sides look values up through variable, so they
 * agree on which of several entries with one name counts.
 */
#include "platform/linux/drive_settings.h"

#include <cctype>
#include <cstring>

namespace dos {

namespace {

// The value of the first entry of the name, or nullptr.
const char* variable(char* const* environment, const char* name) {
    // The '=' must follow directly after the name, which keeps DOS_DRIVE_A from matching
    // DOS_DRIVE_AB=/x. The result points into the environment and is no copy.
    size_t length = std::strlen(name);
    for (char* const* entry = environment; entry && *entry; ++entry)
        if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=')
            return *entry + length + 1;
    return nullptr;
}

std::string disks_text(const DriveSetting& setting) {
    size_t count = setting.roots.size();
    std::string text = "changer with " + std::to_string(count) + " disk" + (count == 1 ? "" : "s");
    // Disks are counted from 0 in the code but shown from 1.
    for (size_t k = 0; k < count; ++k)
        text += "\n      disk " + std::to_string(k + 1) + ": " + setting.roots[k];
    return text;
}

std::string drive_line(char letter, const DriveSetting& setting) {
    std::string line = std::string("  ") + letter + ":  ";
    // A colon marks a changer whatever the number of disks, so "/a:" is shown as a changer with 1
    // disk. A pattern without a colon is shown that way too if it matches several.
    bool changer = setting.value.find(':') != std::string::npos;
    if (setting.roots.empty() && setting.refused.empty())
        line += "(no directory given: not mapped)";
    else if (setting.roots.empty())
        line += "not mapped";
    else if (setting.roots.size() == 1 && !changer && setting.refused.empty())
        line += setting.roots[0];
    else
        line += disks_text(setting);
    for (const RefusedDisk& refused : setting.refused)
        line += "\n      left out: " + refused.path + ": " + refused.reason;
    return line + "\n";
}

std::string upper_of(const std::string& text) {
    std::string upper = text;
    // The cast matters because toupper is undefined for negative values, which a plain char above
    // 127 can have.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// The warning about one variable; "" when there is nothing to say.
std::string variable_warning(char* const* environment, const std::string& name,
                             const std::string& value) {
    std::string upper = upper_of(name);
    // rfind from position 0 can match only at the start, so each of these is a prefix test.
    bool near = upper.rfind("DOS_DRIVE", 0) == 0 || upper.rfind("DOSDRIVE", 0) == 0 ||
                upper.rfind("DOS-DRIVE", 0) == 0;
    if (!near) return "";
    // Eleven characters are the ten of "DOS_DRIVE_" and one letter; the length is tested first so
    // that upper[10] exists.
    bool one_letter = upper.size() == 11 && upper.rfind("DOS_DRIVE_", 0) == 0 && upper[10] >= 'A' &&
                      upper[10] <= 'Z';
    if (one_letter && name == upper) return "";
    if (!one_letter)
        return name + ": " + value +
               ": no drive setting (DOS_DRIVE_ and one letter, as DOS_DRIVE_A); ignored";
    // Only the letter may be in lower case when settings are read: DOS_DRIVE_a is looked up,
    // dos_drive_a is not.
    if (name.compare(0, 10, "DOS_DRIVE_") != 0)
        return name + ": " + value + ": no drive setting; ignored (the name is " + upper + ")";
    // Follows the precedence in read_drive_settings, where an upper-case variable wins only if it
    // is not empty.
    const char* usual = variable(environment, upper.c_str());
    if (usual != nullptr && usual[0] != '\0')
        return name + ": " + value + ": ignored, " + upper + " is set";
    return name + ": " + value + ": taken for " + upper.substr(10) + ":, but the usual name is " +
           upper;
}

}  // namespace

std::string drive_mapping_text(const std::vector<DriveSetting>& settings) {
    std::string text;
    // The position in the vector is the drive letter, so settings must begin with A: and leave no
    // drive out.
    for (size_t d = 0; d < settings.size(); ++d)
        if (!settings[d].variable.empty())
            text += drive_line(static_cast<char>('A' + d), settings[d]);
    if (text.empty()) text = "  none set (C: is the current directory, no other drive exists)\n";
    return text;
}

std::vector<DriveSetting> settings_of_environment(char* const* environment,
                                                  const std::string& host_cwd) {
    // The settings hold copies of the values, so the environment need only last for this call.
    return read_drive_settings(
        [environment](const char* name) { return variable(environment, name); }, host_cwd);
}

std::vector<std::string> drive_variable_warnings(char* const* environment) {
    std::vector<std::string> warnings;
    // A null environment gives no warnings, and a name that occurs twice is judged each time.
    for (char* const* entry = environment; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals == nullptr) continue;
        std::string name(*entry, static_cast<size_t>(equals - *entry));
        std::string warning = variable_warning(environment, name, equals + 1);
        if (!warning.empty()) warnings.push_back(warning);
    }
    return warnings;
}

}  // namespace dos
