// The installer's durable copy against `rsync -a --fsync` of the same files,
// measured side by side in one run: a distribution of 1,000 files of
// 100 KiB, and one of a single 200 MiB file. The installer runs a whole
// DESIGN installation of a one-disk set with its keys piped in.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int ROUNDS = 3;

// Runs a program with extra environment, a working directory and the given
// standard input; returns the wall time in seconds.
double run_timed(const std::vector<std::string>& command, const std::vector<std::string>& env,
                 const std::string& directory, const std::string& input, int* status) {
    int keys[2];
    if (pipe(keys) != 0) return -1;
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        if (chdir(directory.c_str()) != 0) _exit(127);
        for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
        int null_out = open("/dev/null", O_WRONLY);
        dup2(keys[0], 0);
        close(keys[0]);
        close(keys[1]);
        dup2(null_out, 1);
        dup2(null_out, 2);
        std::vector<char*> argv;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(keys[0]);
    if (!input.empty() && write(keys[1], input.data(), input.size()) < 0) {
        // The child then meets the end of its input at once.
    }
    close(keys[1]);
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    auto end = std::chrono::steady_clock::now();
    *status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return std::chrono::duration<double>(end - start).count();
}

void write_file(const fs::path& path, size_t size, unsigned seed) {
    std::string block(64 * 1024, '\0');
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>((i * 131 + seed * 7919) & 0xFF);
    std::ofstream out(path, std::ios::binary);
    for (size_t written = 0; written < size; written += block.size())
        out.write(block.data(),
                  static_cast<std::streamsize>(std::min(block.size(), size - written)));
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A one-disk DESIGN set: DISKLIST, the key file, a parameter set, and the
// payload files in the root of the disk.
std::vector<fs::path> build_disk(const fs::path& disk, int files, size_t size) {
    fs::create_directories(disk / "PARMS");
    write_text(disk / "DISKLIST", "DESIGN.PAR\r\n");
    write_text(disk / "DESIGN.PAR", "key");
    write_text(disk / "PARMS" / "LT.DAT", "parameters");
    std::vector<fs::path> payload;
    for (int i = 0; i < files; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.DAT", i);
        write_file(disk / name, size, static_cast<unsigned>(i));
        payload.push_back(disk / name);
    }
    return payload;
}

struct Case {
    const char* title;
    int files;
    size_t size;
};

bool run_case(const fs::path& work, const Case& one) {
    fs::path disk = work / "a";
    fs::path payload_only = work / "payload";
    fs::remove_all(work);
    std::vector<fs::path> payload = build_disk(disk, one.files, one.size);
    // rsync gets exactly the payload files.
    fs::create_directories(payload_only);
    for (const fs::path& file : payload) fs::create_hard_link(file, payload_only / file.filename());

    std::vector<double> install_times, rsync_times;
    for (int round = 0; round < ROUNDS; ++round) {
        fs::path target = work / "c";
        fs::remove_all(target);
        fs::create_directories(target);
        write_text(target / "MOUSE.COM", "driver");
        std::vector<std::string> env = {"DOS_DRIVE_C=" + target.string(),
                                        "DOS_DRIVE_A=" + disk.string()};
        int status = 0;
        // Driver good, COM1, accept C:\DESIGN\, inch set-up.
        install_times.push_back(run_timed({INSTALL_PATH}, env, target.string(), "Y1Y0", &status));
        if (status != 0 || !fs::exists(target / "DESIGN" / payload.back().filename())) {
            std::fprintf(stderr, "%s: install ended with status %d\n", one.title, status);
            return false;
        }
        fs::path copy = work / "rsync";
        fs::remove_all(copy);
        rsync_times.push_back(
            run_timed({"rsync", "-a", "--fsync", payload_only.string() + "/", copy.string() + "/"},
                      {}, work.string(), "", &status));
        if (status != 0) {
            std::fprintf(stderr, "%s: rsync ended with status %d\n", one.title, status);
            return false;
        }
    }
    double install_best = *std::min_element(install_times.begin(), install_times.end());
    double rsync_best = *std::min_element(rsync_times.begin(), rsync_times.end());
    std::printf("%s: install %.3f s, rsync -a --fsync %.3f s, ratio %.2f (target <= 1.2)\n",
                one.title, install_best, rsync_best, install_best / rsync_best);
    return true;
}

}  // namespace

int main() {
    fs::path work = fs::temp_directory_path() / ("bench_install_copy." + std::to_string(getpid()));
    const Case cases[] = {
        {"1,000 files of 100 KiB", 1000, 100 * 1024},
        {"one file of 200 MiB", 1, 200u * 1024 * 1024},
    };
    bool ok = true;
    for (const Case& one : cases) ok = run_case(work, one) && ok;
    fs::remove_all(work);
    return ok ? 0 : 1;
}
