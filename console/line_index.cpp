#include "console/line_index.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/api/dos_api.h"
#include "platform/clib/dos_stdio.h"
#include "platform/clib/scratch_calls.h"

namespace {

constexpr int ENTRY_SIZE = 4;
// Entries encoded at a time by write_index_entries.
constexpr int ENTRY_BATCH = 1024;
// Entries written at a time while the index is built, and bytes read at a
// time: in the platform's scratch room, or in a small stack frame when the
// room has no space.
constexpr int WRITE_BATCH = 16 * 1024;
constexpr size_t SCAN_BLOCK = 64 * 1024;
constexpr int SMALL_WRITE_BATCH = 512;
constexpr size_t SMALL_SCAN_BLOCK = 4096;

inline void encode_entry(int32_t offset, unsigned char* bytes) {
    uint32_t word = static_cast<uint32_t>(offset);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes, &word, ENTRY_SIZE);  // one store
    } else {
        for (int i = 0; i < ENTRY_SIZE; ++i) bytes[i] = static_cast<unsigned char>(word >> (8 * i));
    }
}

int32_t decode_entry(const unsigned char* bytes) {
    uint32_t word = 0;
    for (int i = 0; i < ENTRY_SIZE; ++i) word |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    return static_cast<int32_t>(word);
}

}  // namespace

int read_text_line(DosFile* text, char* buffer) {
    return dos_fgets(buffer, LINE_SIZE, text) != nullptr ? 1 : 0;
}

int32_t current_line_offset(DosFile* text) {
    long offset = dos_ftell(text);
    if (offset < 0 || offset > INT32_MAX) return -1;
    return static_cast<int32_t>(offset);
}

int write_index_entries(DosFile* index, const int32_t* offsets, int count) {
    unsigned char bytes[ENTRY_BATCH * ENTRY_SIZE];
    while (count > 0) {
        int piece = count < ENTRY_BATCH ? count : ENTRY_BATCH;
        for (int i = 0; i < piece; ++i) encode_entry(offsets[i], bytes + ENTRY_SIZE * i);
        size_t size = static_cast<size_t>(piece) * ENTRY_SIZE;
        if (dos_fwrite(bytes, 1, size, index) != size) return 0;
        offsets += piece;
        count -= piece;
    }
    return 1;
}

namespace {

// Entries of the index as they are found, written in large batches.
struct EntryWriter {
    DosFile* index;
    unsigned char* bytes;  // room for `batch` entries
    int batch;
    int gathered;
};

void flush_entries(EntryWriter* writer) {
    size_t size = static_cast<size_t>(writer->gathered) * ENTRY_SIZE;
    if (size > 0) dos_fwrite(writer->bytes, 1, size, writer->index);
    writer->gathered = 0;
}

// Adds the start of a line; false when the offset does not fit an entry.
inline bool add_entry(EntryWriter* writer, long offset) {
    if (offset < 0 || offset > INT32_MAX) return false;
    encode_entry(static_cast<int32_t>(offset), writer->bytes + ENTRY_SIZE * writer->gathered);
    if (++writer->gathered == writer->batch) flush_entries(writer);
    return true;
}

// Bit k is set when bytes[k] is a line feed (k = 0 ... 63).
inline uint64_t line_feed_bits(const char* bytes) {
    uint64_t bits = 0;
#if defined(__SSE2__)
    const __m128i line_feed = _mm_set1_epi8('\n');
    for (int part = 0; part < 4; ++part) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
        uint32_t found = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, line_feed)));
        bits |= static_cast<uint64_t>(found) << (16 * part);
    }
#else
    for (int k = 0; k < 64; ++k) bits |= static_cast<uint64_t>(bytes[k] == '\n') << k;
#endif
    return bits;
}

struct PlainBits {
    uint64_t operator()(const char* bytes) const { return line_feed_bits(bytes); }
};

#if defined(__x86_64__)
// The same with two 32-byte compares, on processors that have them.
struct WideBits {
    __attribute__((target("avx2,bmi"))) uint64_t operator()(const char* bytes) const {
        const __m256i line_feed = _mm256_set1_epi8('\n');
        __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
        __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
        uint32_t low_bits =
            static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, line_feed)));
        uint32_t high_bits =
            static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, line_feed)));
        return static_cast<uint64_t>(high_bits) << 32 | low_bits;
    }
};

bool has_wide_compares() {
    static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
    return wide;
}
#endif

// The lines found so far: where the current one starts, how many ended.
struct LineScan {
    EntryWriter* writer;
    long line_start;
    int32_t lines;
    bool reachable;  // the current line's start fits an entry
};

constexpr long LONGEST_LINE = LINE_SIZE - 1;

// Ends the lines up to `end` (the offset after their last byte), as line
// reads would: in pieces of at most LINE_SIZE - 1 bytes.
void end_lines_at(LineScan* scan, long end) {
    while (scan->reachable && end > scan->line_start) {
        long length = end - scan->line_start;
        scan->line_start += length < LONGEST_LINE ? length : LONGEST_LINE;
        ++scan->lines;
        // A line that starts beyond what an entry can hold is not reached.
        scan->reachable = add_entry(scan->writer, scan->line_start);
    }
}

// A line feed just before `end`: the common case of a short line first.
inline void line_feed_ends_at(LineScan* scan, long end) {
    if (end - scan->line_start > LONGEST_LINE) {
        end_lines_at(scan, end);
        return;
    }
    scan->line_start = end;
    ++scan->lines;
    scan->reachable = add_entry(scan->writer, end);
}

// The scan's figures in registers while a block is walked.
struct FastScan {
    long line_start;
    int32_t lines;
    int gathered;
    unsigned char* entries;  // the writer's batch
};

// Hands the figures back to the scan (before a call that uses it) and
// takes them again after it.
inline void hand_back(const FastScan& fast, LineScan* scan) {
    scan->line_start = fast.line_start;
    scan->lines = fast.lines;
    scan->writer->gathered = fast.gathered;
}
inline void take_over(FastScan* fast, const LineScan* scan) {
    fast->line_start = scan->line_start;
    fast->lines = scan->lines;
    fast->gathered = scan->writer->gathered;
}

// Makes room for a chunk's entries.
inline void keep_room(FastScan* fast, LineScan* scan) {
    if (fast->gathered <= scan->writer->batch - 64) return;
    hand_back(*fast, scan);
    flush_entries(scan->writer);
    take_over(fast, scan);
}

// The line feeds of one chunk, one at a time with the check for lines
// longer than a line read takes.
inline void scan_chunk_checked(FastScan* fast, LineScan* scan, uint64_t bits, long after) {
    for (; bits != 0; bits &= bits - 1) {
        long end = after + std::countr_zero(bits);
        if (end - fast->line_start > LONGEST_LINE) {
            hand_back(*fast, scan);
            end_lines_at(scan, end);
            take_over(fast, scan);
            keep_room(fast, scan);
            continue;
        }
        fast->line_start = end;
        ++fast->lines;
        encode_entry(static_cast<int32_t>(end), fast->entries + ENTRY_SIZE * fast->gathered++);
    }
}

// The line feeds of a chunk none of whose lines can be too long: a store
// for each, the figures added once.
inline void scan_chunk_short_lines(FastScan* fast, uint64_t bits, long after) {
    if (bits == 0) return;
    unsigned char* out = fast->entries + ENTRY_SIZE * fast->gathered;
    int found = 0;
    long end = 0;
    do {
        end = after + std::countr_zero(bits);
        encode_entry(static_cast<int32_t>(end), out + ENTRY_SIZE * found++);
        bits &= bits - 1;
    } while (bits != 0);
    fast->line_start = end;
    fast->lines += found;
    fast->gathered += found;
}

// The 64-byte chunks of a block that lies wholly below the largest entry
// (so that every line start in it is reached); the count of bytes done.
// The figures stay in registers and the batch has room for a chunk's
// lines, so that the common short line costs a store and an addition.
template <class Bits>
[[gnu::always_inline]] inline size_t scan_chunks(LineScan* scan, const char* block, size_t got,
                                                 long offset, Bits bits_of) {
    FastScan fast{0, 0, 0, scan->writer->bytes};
    take_over(&fast, scan);
    size_t at = 0;
    for (; at + 64 <= got; at += 64) {
        keep_room(&fast, scan);
        uint64_t bits = bits_of(block + at);
        long after = offset + static_cast<long>(at) + 1;
        // A line ending in this chunk ends at most at after + 63.
        if (after + 63 - fast.line_start <= LONGEST_LINE)
            scan_chunk_short_lines(&fast, bits, after);
        else
            scan_chunk_checked(&fast, scan, bits, after);
    }
    hand_back(fast, scan);
    // add_entry's rule again: a full batch is written at once.
    if (scan->writer->gathered == scan->writer->batch) flush_entries(scan->writer);
    return at;
}

size_t scan_chunks_plain(LineScan* scan, const char* block, size_t got, long offset) {
    return scan_chunks(scan, block, got, offset, PlainBits{});
}

#if defined(__x86_64__)
__attribute__((target("avx2,bmi"))) size_t scan_chunks_wide(LineScan* scan, const char* block,
                                                            size_t got, long offset) {
    return scan_chunks(scan, block, got, offset, WideBits{});
}
#endif

// The chunks of a block that reaches past the largest entry, one line
// feed at a time with every check.
size_t scan_chunks_near_limit(LineScan* scan, const char* block, size_t got, long offset) {
    size_t at = 0;
    for (; at + 64 <= got && scan->reachable; at += 64) {
        long after = offset + static_cast<long>(at) + 1;
        for (uint64_t bits = line_feed_bits(block + at); bits != 0 && scan->reachable;
             bits &= bits - 1)
            line_feed_ends_at(scan, after + std::countr_zero(bits));
    }
    return at;
}

// The whole 64-byte chunks of a block read at `offset`.
size_t scan_chunks_of(LineScan* scan, const char* block, size_t got, long offset) {
    if (offset + static_cast<long>(got) > INT32_MAX)
        return scan_chunks_near_limit(scan, block, got, offset);
#if defined(__x86_64__)
    if (has_wide_compares()) return scan_chunks_wide(scan, block, got, offset);
#endif
    return scan_chunks_plain(scan, block, got, offset);
}

// Cuts the file into lines exactly as successive read_text_line calls
// would (a line ends after a line feed or after LINE_SIZE - 1 bytes), but
// reads it in large blocks and looks for the line feeds 64 bytes at a time.
void index_lines_with(DosFile* text, EntryWriter* writer, char* block, size_t block_size,
                      int32_t* line_count) {
    dos_fflush(writer->index);  // so that every batch goes to the file in one write
    long offset = dos_ftell(text);
    LineScan scan{writer, offset, 0, add_entry(writer, offset)};
    while (scan.reachable) {
        size_t got = dos_fread(block, 1, block_size, text);
        if (got == 0) break;
        size_t at = scan_chunks_of(&scan, block, got, offset);
        for (; at < got && scan.reachable; ++at)
            if (block[at] == '\n') line_feed_ends_at(&scan, offset + static_cast<long>(at) + 1);
        offset += static_cast<long>(got);
    }
    end_lines_at(&scan, offset);  // the last line has no line feed
    *line_count += scan.lines;
    flush_entries(writer);
}

}  // namespace

void index_remaining_lines(DosFile* text, DosFile* index, int32_t* line_count) {
    constexpr size_t ENTRY_BYTES = static_cast<size_t>(WRITE_BATCH) * ENTRY_SIZE;
    auto* room = static_cast<unsigned char*>(scratch_take(SCAN_BLOCK + ENTRY_BYTES));
    if (room != nullptr) {
        EntryWriter writer{index, room + SCAN_BLOCK, WRITE_BATCH, 0};
        index_lines_with(text, &writer, reinterpret_cast<char*>(room), SCAN_BLOCK, line_count);
        scratch_give_back(room);
        return;
    }
    unsigned char entries[SMALL_WRITE_BATCH * ENTRY_SIZE];
    char block[SMALL_SCAN_BLOCK];
    EntryWriter writer{index, entries, SMALL_WRITE_BATCH, 0};
    index_lines_with(text, &writer, block, sizeof block, line_count);
}

int fetch_line(DosFile* index, DosFile* text, int32_t line, char* buffer) {
    buffer[0] = '\0';
    if (line < 0) return 0;
    unsigned char bytes[ENTRY_SIZE];
    if (dos_fseek(index, static_cast<long>(line) * ENTRY_SIZE, dos::SEEK_FROM_START) != 0) return 0;
    if (dos_fread(bytes, 1, ENTRY_SIZE, index) != ENTRY_SIZE) return 0;
    int32_t offset = decode_entry(bytes);
    if (offset < 0) return 0;
    if (dos_fseek(text, offset, dos::SEEK_FROM_START) != 0) return 0;
    return read_text_line(text, buffer);
}
