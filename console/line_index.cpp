#include "console/line_index.h"

#include <cstring>

#include "platform/dos_api.h"
#include "platform/dos_stdio.h"

namespace {

constexpr int ENTRY_SIZE = 4;
// Entries gathered before one write while the index is built.
constexpr int ENTRY_BATCH = 1024;
// Entries written at a time while the index is built.
constexpr int WRITE_BATCH = 16 * 1024;
// Bytes read at a time while the index is built.
constexpr size_t SCAN_BLOCK = 64 * 1024;

void encode_entry(int32_t offset, unsigned char* bytes) {
    uint32_t word = static_cast<uint32_t>(offset);
    for (int i = 0; i < ENTRY_SIZE; ++i) bytes[i] = static_cast<unsigned char>(word >> (8 * i));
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
    unsigned char bytes[WRITE_BATCH * ENTRY_SIZE];
    int gathered;
};

void flush_entries(EntryWriter* writer) {
    size_t size = static_cast<size_t>(writer->gathered) * ENTRY_SIZE;
    if (size > 0) dos_fwrite(writer->bytes, 1, size, writer->index);
    writer->gathered = 0;
}

// Adds the start of a line; false when the offset does not fit an entry.
bool add_entry(EntryWriter* writer, long offset) {
    if (offset < 0 || offset > INT32_MAX) return false;
    encode_entry(static_cast<int32_t>(offset), writer->bytes + ENTRY_SIZE * writer->gathered);
    if (++writer->gathered == WRITE_BATCH) flush_entries(writer);
    return true;
}

}  // namespace

// Cuts the file into lines exactly as successive read_text_line calls
// would (a line ends after a line feed or after LINE_SIZE - 1 bytes), but
// reads it in large blocks.
void index_remaining_lines(DosFile* text, DosFile* index, int32_t* line_count) {
    static_assert(SCAN_BLOCK >= LINE_SIZE);
    EntryWriter writer;
    writer.index = index;
    writer.gathered = 0;
    dos_fflush(index);  // so that every batch goes to the file in one write
    char block[SCAN_BLOCK];
    const size_t longest = LINE_SIZE - 1;

    long offset = dos_ftell(text);
    if (!add_entry(&writer, offset)) return;
    size_t in_line = 0;  // bytes of the current line read so far
    bool reachable = true;
    for (;;) {
        size_t got = dos_fread(block, 1, sizeof block, text);
        if (got == 0) break;
        size_t at = 0;
        while (at < got && reachable) {
            size_t span = got - at < longest - in_line ? got - at : longest - in_line;
            const void* line_feed = std::memchr(block + at, '\n', span);
            size_t taken =
                line_feed != nullptr
                    ? static_cast<size_t>(static_cast<const char*>(line_feed) - (block + at)) + 1
                    : span;
            at += taken;
            in_line += taken;
            if (line_feed == nullptr && in_line < longest) break;  // the block ended mid-line
            ++*line_count;
            in_line = 0;
            // A line that starts beyond what an entry can hold is not reached.
            reachable = add_entry(&writer, offset + static_cast<long>(at));
        }
        offset += static_cast<long>(got);
        if (!reachable) break;
    }
    if (reachable && in_line > 0) {
        // The last line has no line feed.
        ++*line_count;
        add_entry(&writer, offset);
    }
    flush_entries(&writer);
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
