#include "tests/support/host_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/api/platform.h"

namespace {

std::vector<std::string> entries_of(const std::string& directory) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(directory.c_str())) {
        while (struct dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    return names;
}

void forget_listings() {
    if (g_platform != nullptr && g_platform->host_paths != nullptr)
        g_platform->host_paths->drop_caches();
}

}  // namespace

bool write_file(const std::string& host_path, const std::string& bytes) {
    bool ok = write_file_behind(host_path, bytes);
    forget_listings();
    return ok;
}

bool write_file_behind(const std::string& host_path, const std::string& bytes) {
    size_t slash = host_path.rfind('/');
    if (slash != std::string::npos && slash > 0) make_host_dir(host_path.substr(0, slash));
    int fd = ::open(host_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += static_cast<size_t>(put);
    }
    return ::close(fd) == 0 && done == bytes.size();
}

std::string read_file(const std::string& host_path) {
    std::string bytes;
    int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return bytes;
}

bool host_exists(const std::string& host_path) {
    struct stat st;
    return ::lstat(host_path.c_str(), &st) == 0;
}

bool make_host_dir(const std::string& host_path) {
    for (size_t at = 1; at <= host_path.size(); ++at) {
        if (at == host_path.size() || host_path[at] == '/') {
            std::string part = host_path.substr(0, at);
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
        }
    }
    struct stat st;
    return ::stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool host_is_link(const std::string& host_path) {
    struct stat st;
    return ::lstat(host_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool host_is_regular(const std::string& host_path) {
    struct stat st;
    return ::lstat(host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool remove_host_tree(const std::string& host_path) {
    struct stat st;
    if (::lstat(host_path.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) {
        ::chmod(host_path.c_str(), 0700);  // a test may have taken the rights away
        empty_host_dir(host_path);
        ::rmdir(host_path.c_str());
    } else {
        ::unlink(host_path.c_str());
    }
    forget_listings();
    return !host_exists(host_path);
}

void empty_host_dir(const std::string& host_path) {
    for (const std::string& name : entries_of(host_path)) remove_host_tree(host_path + "/" + name);
    forget_listings();
}

timespec host_mtime(const std::string& host_path) {
    struct stat info {};
    if (::stat(host_path.c_str(), &info) != 0) return timespec{-1, -1};
    return info.st_mtim;
}

bool set_host_mtime(const std::string& host_path, int64_t seconds, long nanoseconds) {
    timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                         {static_cast<time_t>(seconds), nanoseconds}};
    bool ok = ::utimensat(AT_FDCWD, host_path.c_str(), times, 0) == 0;
    forget_listings();
    return ok;
}

std::string make_temp_dir(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/" + prefix + "_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) return "";
    char resolved[4096];
    return ::realpath(buffer.data(), resolved) ? resolved : buffer.data();
}

std::string find_tool(const std::string& name, const std::string& more_dirs) {
    const char* list = ::getenv("PATH");
    std::string path_list = list != nullptr ? list : "";
    if (!more_dirs.empty()) path_list += ":" + more_dirs;
    size_t at = 0;
    while (at <= path_list.size()) {
        size_t end = path_list.find(':', at);
        if (end == std::string::npos) end = path_list.size();
        std::string candidate = path_list.substr(at, end - at) + "/" + name;
        if (end > at && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return "";
}
