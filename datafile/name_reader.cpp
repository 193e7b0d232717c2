#include "datafile/name_reader.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "common/text.h"
#include "platform/api/dos_api.h"
#include "platform/clib/dos_stdio.h"

namespace {

// Bytes of a file read at a time: a catalog file's head, where its names
// are, comes in one read and is walked in memory.
constexpr size_t WINDOW_SIZE = 4096;

// A window on the file: the bytes from file offset `base` on, and the
// walk's position in them (it may lie past them: the next read there takes
// a new window, or fails when the file ended inside this one).
struct Cursor {
    DosFile* file;
    long base;
    size_t length;
    size_t at;
    bool whole;  // the read was short: the file ends at base + length
    unsigned char bytes[WINDOW_SIZE];
};

// Reads the window that starts at file offset `start`.
bool load_window(Cursor* cursor, long start) {
    if (start != cursor->base + static_cast<long>(cursor->length) &&
        dos_fseek(cursor->file, start, dos::SEEK_FROM_START) != 0)
        return false;
    cursor->base = start;
    cursor->at = 0;
    cursor->length = dos_fread(cursor->bytes, 1, WINDOW_SIZE, cursor->file);
    // A short read ends the file: no read is made to find that out again.
    cursor->whole = cursor->length < WINDOW_SIZE;
    return true;
}

void start_cursor(Cursor* cursor, DosFile* file) {
    cursor->file = file;
    cursor->base = dos_ftell(file);
    cursor->length = 0;
    cursor->whole = cursor->base < 0;  // a stream that cannot tell reads nothing
    if (!cursor->whole) load_window(cursor, cursor->base);
    cursor->at = 0;
}

// Copies up to count bytes; the number copied (fewer only at the end).
size_t read_some(Cursor* cursor, void* buffer, size_t count) {
    unsigned char* to = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < count) {
        if (cursor->at < cursor->length) {
            size_t part = cursor->length - cursor->at;
            if (part > count - done) part = count - done;
            std::memcpy(to + done, cursor->bytes + cursor->at, part);
            cursor->at += part;
            done += part;
            continue;
        }
        if (cursor->whole) break;
        if (!load_window(cursor, cursor->base + static_cast<long>(cursor->at))) break;
        if (cursor->length == 0) break;
    }
    return done;
}

// Reads exactly count bytes; false on a short read.
inline bool read_exact(Cursor* cursor, void* buffer, size_t count) {
    if (count <= cursor->length && cursor->at <= cursor->length - count) {
        std::memcpy(buffer, cursor->bytes + cursor->at, count);  // the common case
        cursor->at += count;
        return true;
    }
    return read_some(cursor, buffer, count) == count;
}

// Moves by count bytes (back when negative); a position past the end is no
// error (the next read fails).
bool move_by(Cursor* cursor, long count) {
    long position = cursor->base + static_cast<long>(cursor->at);
    if (count > 0 && position > LONG_MAX - count) return false;
    long target = position + count;
    if (target < 0) return false;
    if (target >= cursor->base) {
        cursor->at = static_cast<size_t>(target - cursor->base);
        return true;
    }
    return load_window(cursor, target);
}

bool skip(Cursor* cursor, unsigned long count) {
    return count == 0 || move_by(cursor, static_cast<long>(count));
}

// Leaves the stream where the walk stopped.
void settle_stream(Cursor* cursor) {
    long position = cursor->base + static_cast<long>(cursor->at);
    if (position != dos_ftell(cursor->file))
        dos_fseek(cursor->file, position, dos::SEEK_FROM_START);
}

bool read_i16(Cursor* file, int16_t* value) {
    unsigned char bytes[2];
    if (!read_exact(file, bytes, 2)) return false;
    *value = static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
    return true;
}

bool read_u16(Cursor* file, uint16_t* value) {
    int16_t raw;
    if (!read_i16(file, &raw)) return false;
    *value = static_cast<uint16_t>(raw);
    return true;
}

bool read_u32(Cursor* file, uint32_t* value) {
    unsigned char bytes[4];
    if (!read_exact(file, bytes, 4)) return false;
    *value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
             (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

bool read_header(Cursor* file, RecordHeader* header) {
    return read_u16(file, &header->upper) && read_u16(file, &header->lower) &&
           read_u16(file, &header->length);
}

// Copies the text of a field (up to its first NUL, or its whole width) into
// a name buffer of the given size, always terminated.
void copy_field_text(char* target, int target_size, const unsigned char* field, int width) {
    int size = width < target_size - 1 ? width + 1 : target_size;
    text::copy_bounded(target, reinterpret_cast<const char*>(field), size);
}

// Reads one field of the given width; fields 415 and 481 are copied when
// read in full. False when the file ends inside the field.
bool read_field(Cursor* file, int16_t number, unsigned width, NameRecord* record) {
    if (number != FIELD_SHORT_NAME && number != FIELD_LONG_NAME) return skip(file, width);
    unsigned char field[FIELD_BUFFER_SIZE];
    unsigned kept = width < FIELD_BUFFER_SIZE ? width : FIELD_BUFFER_SIZE;
    if (!read_exact(file, field, kept)) return false;
    // Only the first bytes of an over-wide field are kept.
    if (width > kept && !skip(file, width - kept)) return false;
    if (number == FIELD_SHORT_NAME)
        copy_field_text(record->short_name, SHORT_NAME_SIZE, field, static_cast<int>(kept));
    else
        copy_field_text(record->long_name, LONG_NAME_SIZE, field, static_cast<int>(kept));
    return true;
}

int field_blocks(Cursor* file, NameRecord* record) {
    std::memset(record, 0, sizeof(*record));
    for (;;) {
        unsigned char type_byte;
        if (!read_exact(file, &type_byte, 1)) return -1;
        const int8_t type = static_cast<int8_t>(type_byte);
        if (type == BLOCK_END) return 1;
        if (type < BLOCK_END || type > BLOCK_SIZED) return -1;
        int16_t first;
        int16_t end;
        if (!read_i16(file, &first) || !read_i16(file, &end)) continue;  // no fields
        for (int n = first; n < end; ++n) {
            if (type == BLOCK_SIZED && n != FIELD_SHORT_NAME && n != FIELD_LONG_NAME &&
                file->at + 2 <= file->length) {
                // A field that is not kept, its length in the window: stepped
                // over in place (a position past the window is no error).
                const unsigned char* size = file->bytes + file->at;
                int16_t length =
                    static_cast<int16_t>(static_cast<uint16_t>(size[0] | (size[1] << 8)));
                if (length < 0) return -1;
                file->at += 2 + static_cast<size_t>(length);
                continue;
            }
            unsigned width = type == BLOCK_TWO_BYTE ? 2u : 8u;
            if (type == BLOCK_SIZED) {
                int16_t length;
                if (!read_i16(file, &length)) return -1;
                if (length < 0) return -1;  // sized fields hold 0 to 32767 bytes
                width = static_cast<unsigned>(length);
            }
            if (!read_field(file, static_cast<int16_t>(n), width, record)) return -1;
        }
    }
}

int name_record(Cursor* file, NameRecord* record) {
    std::memset(record, 0, sizeof(*record));
    bool long_form = false;
    for (;;) {
        int16_t tag;
        if (!read_i16(file, &tag)) return -1;
        if (tag >= 0) return -1;
        if (tag >= TAG_SHORT_HEADER_LAST) {
            RecordHeader header;
            if (!read_header(file, &header)) return -1;
            if (tag == TAG_NAME_DATA) {
                if (header.upper != 1 && !move_by(file, -RECORD_HEADER_SIZE)) return -1;
                read_some(file, record, sizeof(*record));
                // Stored names are terminated within their fields; make sure
                // of it whatever the bytes.
                record->short_name[SHORT_NAME_SIZE - 1] = '\0';
                record->long_name[LONG_NAME_SIZE - 1] = '\0';
                return 1;
            }
            if (tag == TAG_GROUP) continue;  // the group's records are walked
            if (!skip(file, header.length)) return -1;
            continue;
        }
        if (tag == TAG_LONG_FORM) {
            long_form = true;
            continue;
        }
        if (tag == TAG_FIELD_BLOCKS) return field_blocks(file, record) == -1 ? -1 : 1;
        if (tag == TAG_LONG_RECORD || long_form) {
            uint32_t length;
            if (!read_u32(file, &length)) return -1;
            if (!skip(file, length)) return -1;
        }
        // any other long tag before the marker is bare: the next tag follows
    }
}

}  // namespace

int read_field_blocks(DosFile* file, NameRecord* record) {
    Cursor cursor;
    start_cursor(&cursor, file);
    int result = field_blocks(&cursor, record);
    settle_stream(&cursor);
    return result;
}

int read_name_record(DosFile* file, NameRecord* record) {
    Cursor cursor;
    start_cursor(&cursor, file);
    return name_record(&cursor, record);
}
