// The installer's durable copy against `rsync -a --fsync` of the same files
// (the anchor: a copy that also makes each file durable) and against
// `cp -a` followed by `sync` (the tool a user knows, and the least work
// that leaves the files on the disk), at three sizes of a one-disk DESIGN
// set: 100 files of 100 KiB and one of 20 MiB, 1,000 files of 100 KiB and
// one of 200 MiB, 2,000 of 100 KiB and one of 400 MiB. The installer runs a
// whole installation with its keys piped in. The runs are paired (install,
// rsync, cp; install, rsync, cp; ...) and the ratios taken round by round,
// each figure the median with its spread. Another build of the installer
// may be given; it then runs fourth in each round, into a target of its own,
// and is compared with this one.
//
// bench_install_copy [rounds [OTHER-INSTALLER]]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace fs = std::filesystem;

namespace {

struct Case {
    const char* title;
    int files;  // of 100 KiB
    size_t large_mib;
};
const Case CASES[3] = {
    {"100 x 100 KiB + 20 MiB", 100, 20},
    {"1,000 x 100 KiB + 200 MiB", 1000, 200},
    {"2,000 x 100 KiB + 400 MiB", 2000, 400},
};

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
// payload files in the root of the disk; the payload also as hard links in
// a folder of its own, for rsync and cp.
void build_disk(const fs::path& work, const Case& one) {
    fs::path disk = work / "a";
    fs::path payload = work / "payload";
    fs::create_directories(disk / "PARMS");
    fs::create_directories(payload);
    write_text(disk / "DISKLIST", "DESIGN.PAR\r\n");
    write_text(disk / "DESIGN.PAR", "key");
    write_text(disk / "PARMS" / "LT.DAT", "parameters");
    for (int i = 0; i <= one.files; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.DAT", i);
        size_t size = i < one.files ? 100 * 1024 : one.large_mib << 20;
        write_file(disk / name, size, static_cast<unsigned>(i));
        fs::create_hard_link(disk / name, payload / name);
    }
}

struct Targets {
    fs::path work;
};

const char* const TARGET_NAMES[4] = {"c", "rsync", "cp", "other"};

// Before each run: its target as it was before any copy, and the disk
// idle, so that no run pays for the removal or the writes of the one
// before it.
void clear_target(int command, void* context) {
    const fs::path& work = static_cast<Targets*>(context)->work;
    fs::remove_all(work / TARGET_NAMES[command]);
    if (command == 0 || command == 3) {
        fs::create_directories(work / TARGET_NAMES[command]);
        write_text(work / TARGET_NAMES[command] / "MOUSE.COM", "driver");
    }
    ::sync();
}

// A whole installation by `program` into work/target, keys piped in:
// driver good, COM1, accept C:\DESIGN\, inch set-up.
bench::Command installation(const char* title, const std::string& program, const fs::path& work,
                            const char* target) {
    fs::path drive_c = work / target;
    return {title,
            {program},
            drive_c.string(),
            {"DOS_DRIVE_C=" + drive_c.string(), "DOS_DRIVE_A=" + (work / "a").string()},
            {},
            "Y1Y0"};
}

bool run_case(const fs::path& work, const Case& one, int rounds, const char* other) {
    fs::remove_all(work);
    build_disk(work, one);
    fs::path target = work / "c";
    bench::Command install = installation("install", INSTALL_PATH, work, "c");
    bench::Command rsync{"rsync -a --fsync",
                         {"rsync", "-a", "--fsync", (work / "payload").string() + "/",
                          (work / "rsync").string() + "/"},
                         work.string(),
                         {},
                         {},
                         ""};
    bench::Command cp{
        "cp -a; sync", {"sh", "-c", "cp -a payload cp && sync"}, work.string(), {}, {}, ""};
    Targets targets{work};
    std::vector<bench::Command> commands{install, rsync, cp};
    if (other != nullptr) commands.push_back(installation("other install", other, work, "other"));
    bench::Series series = bench::run_in_turn(commands, rounds, clear_target, &targets);
    char last[16];
    std::snprintf(last, sizeof last, "F%05d.DAT", one.files);
    if (!bench::all_ended_as_expected(commands, series)) return false;
    if (!fs::exists(target / "DESIGN" / last)) {
        std::fprintf(stderr, "%s: the installer did not copy %s\n", one.title, last);
        return false;
    }
    std::printf("%s: %s\n", one.title, bench::times_text(commands, series).c_str());
    std::printf(
        "  paired: install / rsync %s (floor <= 0.9), install / (cp -a; sync) %s; peak memory: "
        "install %ld KiB, rsync %ld KiB\n",
        bench::ratio_text(series, 0, 1).c_str(), bench::ratio_text(series, 0, 2).c_str(),
        bench::median_rss_kib(series.runs[0]), bench::median_rss_kib(series.runs[1]));
    if (other != nullptr)
        std::printf("  paired: install / other install %s, other install / rsync %s\n",
                    bench::ratio_text(series, 0, 3).c_str(),
                    bench::ratio_text(series, 3, 1).c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const char* other = argc > 2 ? argv[2] : nullptr;
    fs::path work = fs::temp_directory_path() / ("bench_install_copy." + std::to_string(getpid()));
    bool ok = true;
    for (const Case& one : CASES) ok = ok && run_case(work, one, rounds, other);
    fs::remove_all(work);
    return ok ? 0 : 1;
}
