// Reading a file of a disk image through the FAT reader: one file filling
// a 1.44 MB floppy, read whole in 512-byte pieces against 32 KiB pieces.
// Every read walks (and checks) the file's whole chain, so the small pieces
// show what that walk costs per call.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/core/fat_image.h"

namespace {

void put_word(std::vector<uint8_t>& b, size_t at, unsigned value) {
    b[at] = static_cast<uint8_t>(value);
    b[at + 1] = static_cast<uint8_t>(value >> 8);
}

// A 1.44 MB FAT12 floppy whose one file BIG.DAT holds every cluster in order.
std::vector<uint8_t> full_floppy() {
    std::vector<uint8_t> b(1474560, 0x5A);
    std::memset(b.data(), 0, 33 * 512);
    b[0] = 0xEB;
    b[2] = 0x90;
    put_word(b, 11, 512);
    b[13] = 1;
    put_word(b, 14, 1);
    b[16] = 2;
    put_word(b, 17, 224);
    put_word(b, 19, 2880);
    b[21] = 0xF0;
    put_word(b, 22, 9);
    const unsigned clusters = 2847;
    for (unsigned c = 2; c < clusters + 2; ++c) {
        unsigned next = c + 1 < clusters + 2 ? c + 1 : 0xFFF;
        size_t p = 512 + c * 3 / 2;
        unsigned pair = static_cast<unsigned>(b[p] | b[p + 1] << 8);
        pair = (c & 1) ? (pair & 0x000F) | (next << 4) : (pair & 0xF000) | next;
        put_word(b, p, pair);
    }
    size_t entry = 19 * 512;
    std::memcpy(b.data() + entry, "BIG     DAT", 11);
    put_word(b, entry + 26, 2);
    put_word(b, entry + 28, (clusters * 512) & 0xFFFF);
    put_word(b, entry + 30, (clusters * 512) >> 16);
    return b;
}

// Seconds to read the whole file in pieces of `piece` bytes, or -1.
double seconds_to_read(fat::Volume& volume, const fat::Entry& file, unsigned long piece) {
    std::vector<uint8_t> buffer(piece);
    auto start = std::chrono::steady_clock::now();
    uint32_t offset = 0;
    for (;;) {
        long got = fat::read_file(volume, file, offset, buffer.data(), piece);
        if (got < 0) return -1;
        if (got == 0) break;
        offset += static_cast<uint32_t>(got);
    }
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return offset == file.size ? took.count() : -1;
}

}  // namespace

int main() {
    std::vector<uint8_t> bytes = full_floppy();
    fat::MemoryImage memory{bytes.data(), bytes.size()};
    static fat::Volume volume;
    fat::Entry file;
    if (fat::open_volume(volume, fat::memory_source(memory)) != fat::OK ||
        fat::find_entry(volume, "BIG.DAT", file) != fat::OK) {
        std::fprintf(stderr, "bench_fat_read: the test image does not open\n");
        return 1;
    }
    const unsigned long pieces[] = {512, 32768};
    for (unsigned long piece : pieces) {
        double seconds = seconds_to_read(volume, file, piece);
        if (seconds < 0) {
            std::fprintf(stderr, "bench_fat_read: reading in %lu-byte pieces failed\n", piece);
            return 1;
        }
        unsigned long calls = (file.size + piece - 1) / piece;
        std::printf("%6lu-byte pieces: %8.2f ms for %u bytes, %7.2f us a read\n", piece,
                    seconds * 1000, file.size, seconds * 1e6 / static_cast<double>(calls));
    }
    return 0;
}
