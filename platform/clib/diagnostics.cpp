#include "platform/clib/diagnostics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/api/platform.h"
#include "platform/clib/dos_calls.h"
#include "platform/core/terminal_quoting.h"

namespace {

char program_name[32] = "";
bool terminal_utf8 = false;

// Room for one line: the parts are a path or two and a short reason.
constexpr size_t LINE_SIZE = 2048;

struct ErrorWords {
    int code;
    const char* words;
};

const ErrorWords DOS_ERROR_WORDS[] = {
    {dos::ERR_INVALID_FUNCTION, "invalid function"},
    {dos::ERR_FILE_NOT_FOUND, "file not found"},
    {dos::ERR_PATH_NOT_FOUND, "path not found"},
    {dos::ERR_TOO_MANY_OPEN_FILES, "too many open files"},
    {dos::ERR_ACCESS_DENIED, "access denied"},
    {dos::ERR_INVALID_HANDLE, "invalid handle"},
    {dos::ERR_INVALID_DRIVE, "invalid drive"},
    {dos::ERR_NO_MORE_FILES, "no more files"},
    {dos::ERR_WRITE_FAULT, "write fault"},
    {dos::ERR_READ_FAULT, "read fault"},
    {dos::ERR_DISK_FULL, "disk full"},
    {dos::ERR_FILE_EXISTS, "file exists"},
};

const char* dos_words(long result) {
    if (result >= 0) return "short transfer (disk full?)";
    for (const ErrorWords& entry : DOS_ERROR_WORDS)
        if (entry.code == result) return entry.words;
    return "DOS error";
}

// Each part goes out quoted: names, paths and lines of files come from
// disks and folders that anybody may have written.
void append_part(char* line, size_t* length, const char* part) {
    if (part == nullptr || part[0] == '\0') return;
    std::string quoted = quoting::quote_for_terminal(part, terminal_utf8);
    int put = std::snprintf(line + *length, LINE_SIZE - *length, "%s%s", *length ? ": " : "",
                            quoted.c_str());
    if (put > 0) *length = std::min(LINE_SIZE - 2, *length + static_cast<size_t>(put));
}

dos::HostPathsApi* host_paths() { return g_platform ? g_platform->host_paths : nullptr; }

}  // namespace

void diag_set_program(const char* name) {
    std::snprintf(program_name, sizeof program_name, "%s", name ? name : "");
}

const char* diag_program() { return program_name; }

void diag_set_utf8(bool utf8) { terminal_utf8 = utf8; }

void diag_report(const char* what, const char* path, const char* reason) {
    char line[LINE_SIZE];
    size_t length = 0;
    line[0] = '\0';
    append_part(line, &length, program_name);
    append_part(line, &length, what);
    append_part(line, &length, path);
    append_part(line, &length, reason);
    line[length++] = '\n';
    if (g_platform != nullptr && g_platform->console != nullptr)
        g_platform->console->write_error(line, length);
    else
        std::fwrite(line, 1, length, stderr);
}

const char* dos_last_error_text() {
    long result = dos_last_failure();
    return result < 0 ? dos_error_text(result) : "";
}

const char* dos_error_text(long result) {
    dos::HostPathsApi* paths = host_paths();
    const char* host = nullptr;
    if (result < 0 && paths != nullptr && paths->last_failure(&host) == result && host != nullptr)
        return host;
    return dos_words(result);
}

int dos_drive_disks(int drive, char* text, int size) {
    dos::HostPathsApi* paths = host_paths();
    if (size > 0) text[0] = '\0';
    return paths ? paths->drive_disks(drive, text, size) : dos::ERR_INVALID_DRIVE;
}

int dos_drive_refusal(int drive, char* text, int size) {
    dos::HostPathsApi* paths = host_paths();
    if (size > 0) text[0] = '\0';
    return paths ? paths->drive_refusal(drive, text, size) : 0;
}

int host_sub_folders_holding(const char* host_folder, const char* name, char* text, int size) {
    dos::HostPathsApi* paths = host_paths();
    if (size > 0) text[0] = '\0';
    return paths ? paths->sub_folders_holding(host_folder, name, text, size) : 0;
}

void diag_host_path(const char* dos_path, char* host_path, int size) {
    if (size <= 0) return;
    std::snprintf(host_path, static_cast<size_t>(size), "%s", dos_path);
    std::string path = dos_path;
    // Where the path may be cut, longest first: the whole, then before each
    // separator (after it for a root) and after a drive colon.
    std::vector<size_t> cuts = {path.size()};
    for (size_t i = path.size(); i-- > 0;) {
        bool separator = path[i] == '\\' || path[i] == '/';
        if (separator) cuts.push_back(i == 0 || path[i - 1] == ':' ? i + 1 : i);
        if (path[i] == ':') cuts.push_back(i + 1);
    }
    for (size_t cut : cuts) {
        char host[DIAG_TEXT_SIZE];
        if (cut == 0 || dos_to_host(path.substr(0, cut).c_str(), host, sizeof host) < 0) continue;
        std::string rest = path.substr(cut);
        for (char& c : rest)
            if (c == '\\') c = '/';
        while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
        std::string whole = host;
        if (!rest.empty()) whole += (whole.empty() || whole.back() != '/' ? "/" : "") + rest;
        std::snprintf(host_path, static_cast<size_t>(size), "%s", whole.c_str());
        return;
    }
}

void diag_quote(const char* text, char* quoted, int size) {
    if (size <= 0) return;
    size_t room = static_cast<size_t>(size);
    size_t at = 0;
    auto put = [&](const char* piece, size_t length) {
        // Room kept for the closing quote, "..." and the NUL.
        if (at + length + 5 > room) return false;
        std::memcpy(quoted + at, piece, length);
        at += length;
        return true;
    };
    put("\"", 1);
    bool whole = true;
    for (const char* p = text; *p != '\0'; ++p) {
        char piece[2] = {'\\', *p};
        bool escaped = *p == '"' || *p == '\\';
        if (!put(escaped ? piece : piece + 1, escaped ? 2 : 1)) {
            whole = false;
            break;
        }
    }
    if (!whole && at + 3 < room) {
        std::memcpy(quoted + at, "...", 3);
        at += 3;
    }
    if (at + 1 < room) quoted[at++] = '"';
    quoted[at < room ? at : room - 1] = '\0';
}

int dos_left_out_entries(int drive, char* names, int size, char* root, int root_size) {
    dos::HostPathsApi* paths = host_paths();
    if (size > 1) names[0] = names[1] = '\0';
    if (root_size > 0) root[0] = '\0';
    return paths ? paths->left_out_entries(drive, names, size, root, root_size) : 0;
}
