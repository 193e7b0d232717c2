// The installer's walk of the hard disk against `find` over the same tree,
// measured side by side in one run. The tree has 1,500 directories of 20
// files each; the installer runs from its start to the end of the scan (its
// input ends at the first question after it) and `find` lists every entry.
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

constexpr int TOP_DIRECTORIES = 30;
constexpr int SUBDIRECTORIES = 49;  // 30 + 30 x 49 = 1,500 directories
constexpr int FILES_PER_DIRECTORY = 20;
constexpr int ROUNDS = 7;

// Runs a program with extra environment, a working directory and its
// standard input from /dev/null; returns the wall time in seconds.
double run_timed(const std::vector<std::string>& command, const std::vector<std::string>& env,
                 const std::string& directory, int* status) {
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        if (chdir(directory.c_str()) != 0) _exit(127);
        for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
        int null_in = open("/dev/null", O_RDONLY);
        int null_out = open("/dev/null", O_WRONLY);
        dup2(null_in, 0);
        dup2(null_out, 1);
        dup2(null_out, 2);
        std::vector<char*> argv;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    auto end = std::chrono::steady_clock::now();
    *status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return std::chrono::duration<double>(end - start).count();
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void build_tree(const fs::path& root) {
    for (int top = 0; top < TOP_DIRECTORIES; ++top) {
        fs::path upper = root / ("TOP" + std::to_string(top));
        std::vector<fs::path> directories = {upper};
        for (int sub = 0; sub < SUBDIRECTORIES; ++sub)
            directories.push_back(upper / ("SUB" + std::to_string(sub)));
        for (const fs::path& directory : directories) {
            fs::create_directories(directory);
            for (int file = 0; file < FILES_PER_DIRECTORY; ++file)
                write_text(directory / ("FILE" + std::to_string(file) + ".DAT"), "x");
        }
    }
}

}  // namespace

int main() {
    fs::path work = fs::temp_directory_path() / ("bench_install_scan." + std::to_string(getpid()));
    fs::path tree = work / "c";
    fs::path disk = work / "a";
    fs::create_directories(tree);
    fs::create_directories(disk);
    build_tree(tree);
    // A DESIGN disk 1: the scan runs, then the mouse question meets the end
    // of input.
    write_text(disk / "DISKLIST", "DESIGN.PAR\r\n");
    write_text(disk / "DESIGN.PAR", "key");

    std::vector<std::string> env = {"DOS_DRIVE_C=" + tree.string(), "DOS_DRIVE_A=" + disk.string()};
    std::vector<double> install_times, find_times, find_stat_times;
    int install_status = 0, find_status = 0, find_stat_status = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        install_times.push_back(run_timed({INSTALL_PATH}, env, tree.string(), &install_status));
        find_times.push_back(run_timed({"find", tree.string()}, {}, tree.string(), &find_status));
        // For reference: find made to look at each entry's size and time,
        // as a DOS directory search reports them.
        find_stat_times.push_back(run_timed({"find", tree.string(), "-printf", "%s %T@\\n"}, {},
                                            tree.string(), &find_stat_status));
    }
    fs::remove_all(work);
    if (install_status != 1 || find_status != 0 || find_stat_status != 0) {
        std::fprintf(stderr, "unexpected status: install %d (expected 1), find %d\n",
                     install_status, find_status);
        return 1;
    }
    double install_best = *std::min_element(install_times.begin(), install_times.end());
    double find_best = *std::min_element(find_times.begin(), find_times.end());
    double find_stat_best = *std::min_element(find_stat_times.begin(), find_stat_times.end());
    std::printf(
        "scan of %d directories x %d files: install %.4f s, find %.4f s, ratio %.2f "
        "(target <= 1.5)\n",
        TOP_DIRECTORIES * (SUBDIRECTORIES + 1), FILES_PER_DIRECTORY, install_best, find_best,
        install_best / find_best);
    std::printf("for reference: find -printf '%%s %%T@' %.4f s, ratio %.2f\n", find_stat_best,
                install_best / find_stat_best);
    return 0;
}
