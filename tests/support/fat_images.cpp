#include "tests/support/fat_images.h"

#include <dirent.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "tests/support/host_files.h"

extern char** environ;

namespace {

// The tool's path: on PATH, or in the system directories mkfs.fat lives in.
std::string tool_path(const std::string& name) {
    return find_tool(name, "/usr/sbin:/sbin:/usr/bin:/bin");
}

// Runs a tool with its output thrown away; true on status 0.
bool run(const std::string& tool, const std::vector<std::string>& args) {
    std::string path = tool_path(tool);
    if (path.empty()) return false;
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    pid_t pid;
    int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string missing_fat_tools() {
    std::string missing;
    for (const char* tool : {"mkfs.fat", "mcopy", "mattrib", "mmd"})
        if (tool_path(tool).empty()) missing += std::string(missing.empty() ? "" : ", ") + tool;
    return missing.empty() ? "" : "not installed: " + missing + " (dosfstools, mtools)";
}

bool make_fat_image(const std::string& path, int kilobytes, int fat_bits, uint32_t serial) {
    unlink(path.c_str());
    char serial_text[16];
    std::snprintf(serial_text, sizeof serial_text, "%08X", serial);
    return run("mkfs.fat", {"-C", "-F", std::to_string(fat_bits), "-i", serial_text, path,
                            std::to_string(kilobytes)});
}

bool image_put(const std::string& image, const std::string& host_path, const std::string& to) {
    return run("mcopy", {"-i", image, "-s", "-m", "-o", "-Q", host_path, to});
}

bool image_mkdir(const std::string& image, const std::string& dos_path) {
    return run("mmd", {"-i", image, dos_path});
}

bool image_attrib(const std::string& image, const std::string& flags, const std::string& dos_path) {
    return run("mattrib", {"-i", image, flags, dos_path});
}

bool folder_to_image(const std::string& folder, const std::string& image, uint32_t serial) {
    if (!make_fat_image(image, 1440, 12, serial)) return false;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return false;
    bool ok = true;
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        ok = ok && image_put(image, folder + "/" + name, "::" + name);
    }
    closedir(dir);
    return ok;
}
