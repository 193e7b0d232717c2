// Opening each file found in one directory through the drive layer: the
// cost of one open with 10,000 files in the directory against that with
// 100, measured side by side. The lookup goes over the cached listing, so
// the cost per open stays about the same. Then the cost of the checks on a
// change: creating over an existing file (and opening one for writing)
// through the layer against the bare host call on the same file.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/clib/dos_calls.h"
#include "tests/support/test_platform.h"

namespace {

// Seconds per open (and close) of every file found, over `rounds` rounds.
double seconds_per_open(TestPlatform& platform, const std::string& drive_dir, int files,
                        int rounds) {
    std::string dir = drive_dir + "/D" + std::to_string(files);
    make_host_dir(dir);
    for (int i = 0; i < files; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "/F%07d.DAT", i);
        write_file(dir + name, "x");
    }
    platform.drives()->drop_caches();
    std::vector<std::string> found;
    std::string spec = "C:\\D" + std::to_string(files) + "\\*.DAT";
    dos::FindBlock block;
    for (int r = dos_find_first(spec.c_str(), 0, &block); r == 0; r = dos_find_next(&block))
        found.push_back("C:\\D" + std::to_string(files) + "\\" + block.name);
    if (static_cast<int>(found.size()) != files) {
        std::fprintf(stderr, "found %zu of %d files\n", found.size(), files);
        return -1;
    }
    auto start = std::chrono::steady_clock::now();
    long opened = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& path : found) {
            int handle = dos_open(path.c_str(), dos::OPEN_READ);
            if (handle >= 0) {
                ++opened;
                dos_close(handle);
            }
        }
    }
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (opened != static_cast<long>(files) * rounds) std::fprintf(stderr, "an open failed\n");
    return took.count() / static_cast<double>(opened);
}

// Seconds per call of one of the layer's changes on the file, and of the
// host's open with the same intent.
struct ChangeCost {
    double layer_create, host_create, layer_write_open, host_write_open;
};

template <typename Call>
double seconds_per_call(int rounds, Call call) {
    auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) call();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() / rounds;
}

ChangeCost change_cost(const std::string& drive_dir, int rounds) {
    make_host_dir(drive_dir + "/QV/LIBRARY");
    std::string host = drive_dir + "/QV/LIBRARY/REPORT.TXT";
    write_file(host, "x");
    const char* dos_path = "C:\\QV\\LIBRARY\\REPORT.TXT";
    ChangeCost cost{};
    cost.layer_create = seconds_per_call(rounds, [&] { dos_close(dos_create(dos_path)); });
    cost.host_create = seconds_per_call(rounds, [&] {
        ::close(::open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    });
    cost.layer_write_open =
        seconds_per_call(rounds, [&] { dos_close(dos_open(dos_path, dos::OPEN_READ_WRITE)); });
    cost.host_write_open =
        seconds_per_call(rounds, [&] { ::close(::open(host.c_str(), O_RDWR | O_CLOEXEC)); });
    return cost;
}

}  // namespace

int main() {
    TestPlatform platform;
    std::string c = platform.map_drive('C');
    if (platform.drives() == nullptr) {
        std::fprintf(stderr, "%s\n", platform.problem().c_str());
        return 1;
    }
    double small = 0, large = 0;
    for (int pass = 0; pass < 3; ++pass) {  // interleaved, so both see the same machine
        double s = seconds_per_open(platform, c, 100, 100);
        double l = seconds_per_open(platform, c, 10000, 1);
        if (pass == 0 || s < small) small = s;
        if (pass == 0 || l < large) large = l;
    }
    std::printf("open of a file found in a directory of 100 files:    %.2f us\n", small * 1e6);
    std::printf("open of a file found in a directory of 10,000 files: %.2f us\n", large * 1e6);
    std::printf("ratio 10,000 / 100: %.2f (constant per open: about 1)\n", large / small);
    ChangeCost best{};
    for (int pass = 0; pass < 3; ++pass) {
        ChangeCost cost = change_cost(c, 20000);
        if (pass == 0 || cost.layer_create < best.layer_create)
            best.layer_create = cost.layer_create;
        if (pass == 0 || cost.host_create < best.host_create) best.host_create = cost.host_create;
        if (pass == 0 || cost.layer_write_open < best.layer_write_open)
            best.layer_write_open = cost.layer_write_open;
        if (pass == 0 || cost.host_write_open < best.host_write_open)
            best.host_write_open = cost.host_write_open;
    }
    std::printf("create over a file, layer / host open: %.2f / %.2f us (ratio %.2f)\n",
                best.layer_create * 1e6, best.host_create * 1e6,
                best.layer_create / best.host_create);
    std::printf("open for writing, layer / host open:   %.2f / %.2f us (ratio %.2f)\n",
                best.layer_write_open * 1e6, best.host_write_open * 1e6,
                best.layer_write_open / best.host_write_open);
    return 0;
}
