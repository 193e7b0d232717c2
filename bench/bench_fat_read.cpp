// Reading a file of a 1.44 MB floppy image through the FAT reader, for
// files of 32, 320 and 2,847 clusters (16 KiB, 160 KiB and the whole
// floppy), in 512-byte pieces and in 32 KiB pieces, each from where the
// last one stopped, so that a read costing more with the file's length (a
// walk of its chain from the start on each read) shows in the small pieces.
// The reader reads the image in memory (the reader alone) and
// the image file through the drive layer's mount (its reads are preads);
// the limit is pread of the same bytes from the image file in the same
// pieces, and the tool a user knows `mtype -i IMAGE ::BIG.DAT` (mtools;
// skipped when it is not installed). The steps of one size take turns.
//
// bench_fat_read [rounds]
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/core/fat_image.h"
#include "platform/linux/image_mount.h"
#include "tests/support/fat_images.h"

namespace {

const unsigned SIZES[3] = {32, 320, 2847};  // clusters of 512 bytes
const unsigned long PIECES[2] = {512, 32768};

// A 1.44 MB FAT12 floppy whose one file BIG.DAT holds the first `clusters`
// clusters in order.
std::vector<uint8_t> floppy(unsigned clusters) {
    fat_test::Bytes b = fat_test::blank_floppy();
    fat::Geometry g;
    if (fat::parse_boot_sector(b.data(), b.size(), b.size(), g) != fat::OK) return {};
    std::vector<uint32_t> chain;
    for (uint32_t c = 2; c < clusters + 2; ++c) chain.push_back(c);
    fat_test::add_root_file(b, g, 0, "BIG     DAT", chain,
                            std::string(static_cast<size_t>(clusters) * 512, '\x5A'));
    return b;
}

// One image of one size: in memory, in a file, and opened both ways.
struct Image {
    std::vector<uint8_t> bytes;
    fat::MemoryImage memory;
    fat::Volume volume;  // over the bytes in memory
    fat::Entry file;
    std::shared_ptr<dos::ImageMount> mount;  // over the image file
    fat::Entry mounted_file;
    std::string path;
    int fd = -1;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(32768);
};

bool open_image(Image& image, unsigned clusters, const std::string& path) {
    image.bytes = floppy(clusters);
    image.memory = {image.bytes.data(), image.bytes.size()};
    image.path = path;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    bool written =
        std::fwrite(image.bytes.data(), 1, image.bytes.size(), out) == image.bytes.size();
    if (std::fclose(out) != 0 || !written) return false;
    image.mount = dos::mount_image(path);
    image.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return image.fd >= 0 &&
           fat::open_volume(image.volume, fat::memory_source(image.memory)) == fat::OK &&
           fat::find_entry(image.volume, "BIG.DAT", image.file) == fat::OK &&
           image.mount->opened == fat::OK &&
           fat::find_entry(image.mount->volume, "BIG.DAT", image.mounted_file) == fat::OK;
}

// The whole file read through the reader in pieces of `piece` bytes.
bool read_through(fat::Volume& volume, const fat::Entry& file, uint8_t* buffer,
                  unsigned long piece) {
    uint32_t offset = 0;
    for (;;) {
        long got = fat::read_file(volume, file, offset, buffer, piece);
        if (got < 0) return false;
        if (got == 0) break;
        offset += static_cast<uint32_t>(got);
    }
    return offset == file.size;
}

// The same bytes with pread from the image file (the file's clusters lie
// in order from the data region on).
bool pread_through(int fd, uint64_t data_offset, uint32_t size, uint8_t* buffer,
                   unsigned long piece) {
    for (uint32_t offset = 0; offset < size;) {
        unsigned long want = size - offset < piece ? size - offset : piece;
        ssize_t got = ::pread(fd, buffer, want, static_cast<off_t>(data_offset + offset));
        if (got <= 0) return false;
        offset += static_cast<uint32_t>(got);
    }
    return true;
}

// Per piece: the reader over memory, over the file, and pread.
void add_piece_steps(Image& image, unsigned long piece, std::vector<bench::Step>& steps) {
    Image* m = &image;
    double reads = static_cast<double>((image.file.size + piece - 1) / piece);
    std::string size = std::to_string(piece) + " B";
    steps.push_back(bench::work_step("reader, memory, " + size, reads, [m, piece] {
        return read_through(m->volume, m->file, m->buffer.data(), piece);
    }));
    steps.push_back(bench::work_step("reader, image file, " + size, reads, [m, piece] {
        return read_through(m->mount->volume, m->mounted_file, m->buffer.data(), piece);
    }));
    steps.push_back(bench::work_step("pread, " + size, reads, [m, piece] {
        return pread_through(m->fd, m->volume.geometry.data_offset, m->file.size, m->buffer.data(),
                             piece);
    }));
}

bool measure(const std::string& work, unsigned clusters, int rounds) {
    Image image;
    if (!open_image(image, clusters, work + "/floppy.img")) {
        std::fprintf(stderr, "bench_fat_read: the test image does not open\n");
        return false;
    }
    std::vector<bench::Step> steps;
    for (unsigned long piece : PIECES) add_piece_steps(image, piece, steps);
    const bool mtype = bench::tool_on_path("mtype");
    bench::Command tool{
        "mtype", {"mtype", "-i", image.path, "::BIG.DAT"}, work, {"MTOOLS_SKIP_CHECK=1"}, {}, ""};
    if (mtype) steps.push_back(bench::child_step(tool));
    bench::Series series = bench::run_steps_in_turn(steps, rounds);
    ::close(image.fd);
    if (!bench::all_steps_went_right(steps, series)) return false;
    std::printf("%u bytes (%u clusters), per read: %s\n", image.file.size, clusters,
                bench::step_times_text(steps, series).c_str());
    const double small_reads = static_cast<double>((image.file.size + 511) / 512);
    const double large_reads = static_cast<double>((image.file.size + 32767) / 32768);
    std::printf("  per read, reader (image file) / pread: 512 B %s, 32 KiB %s\n",
                bench::ratio_text(series, 1, 2).c_str(), bench::ratio_text(series, 4, 5).c_str());
    std::printf(
        "  whole file, reader in memory: 512 B %.3f ms, 32 KiB %.3f ms, 512 B / 32 KiB pieces %s\n",
        bench::spread_of(bench::seconds_of(series.runs[0])).median * small_reads * 1e3,
        bench::spread_of(bench::seconds_of(series.runs[3])).median * large_reads * 1e3,
        bench::ratio_text(series, 0, 3, small_reads / large_reads).c_str());
    if (mtype)
        std::printf("  whole file, reader (image file) / mtype: 512 B %s, 32 KiB %s\n",
                    bench::ratio_text(series, 1, 6, small_reads).c_str(),
                    bench::ratio_text(series, 4, 6, large_reads).c_str());
    else
        std::printf("  mtype skipped: not installed (mtools)\n");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 11;
    std::string work =
        std::filesystem::temp_directory_path() / ("bench_fat_read." + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    bool ok = true;
    for (unsigned clusters : SIZES) ok = ok && measure(work, clusters, rounds);
    std::filesystem::remove_all(work);
    return ok ? 0 : 1;
}
