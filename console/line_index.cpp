#include "console/line_index.h"

#include "platform/dos_api.h"
#include "platform/dos_stdio.h"

namespace {

constexpr int ENTRY_SIZE = 4;
// Entries gathered before one write while the index is built.
constexpr int ENTRY_BATCH = 1024;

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

void index_remaining_lines(DosFile* text, DosFile* index, int32_t* line_count) {
    int32_t batch[ENTRY_BATCH];
    int gathered = 0;
    char line[LINE_SIZE];
    for (;;) {
        int32_t offset = current_line_offset(text);
        // A line that starts beyond what an entry can hold is not reached.
        if (offset < 0) break;
        batch[gathered++] = offset;
        if (gathered == ENTRY_BATCH) {
            write_index_entries(index, batch, gathered);
            gathered = 0;
        }
        if (!read_text_line(text, line)) break;
        ++*line_count;
    }
    write_index_entries(index, batch, gathered);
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
