#include "datafile/name_reader.h"

#include <cstring>

#include "common/text.h"
#include "platform/api/dos_api.h"
#include "platform/clib/dos_stdio.h"

namespace {

// Reads exactly count bytes; false on a short read.
bool read_exact(DosFile* file, void* buffer, size_t count) {
    return dos_fread(buffer, 1, count, file) == count;
}

bool read_i16(DosFile* file, int16_t* value) {
    unsigned char bytes[2];
    if (!read_exact(file, bytes, 2)) return false;
    *value = static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
    return true;
}

bool read_u16(DosFile* file, uint16_t* value) {
    int16_t raw;
    if (!read_i16(file, &raw)) return false;
    *value = static_cast<uint16_t>(raw);
    return true;
}

bool read_u32(DosFile* file, uint32_t* value) {
    unsigned char bytes[4];
    if (!read_exact(file, bytes, 4)) return false;
    *value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
             (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

bool read_header(DosFile* file, RecordHeader* header) {
    return read_u16(file, &header->upper) && read_u16(file, &header->lower) &&
           read_u16(file, &header->length);
}

// Moves forward; a position past the end is no error (the next read fails).
bool skip(DosFile* file, unsigned long count) {
    if (count == 0) return true;
    return dos_fseek(file, static_cast<long>(count), dos::SEEK_FROM_CURRENT) == 0;
}

// Copies the text of a field (up to its first NUL, or its whole width) into
// a name buffer of the given size, always terminated.
void copy_field_text(char* target, int target_size, const unsigned char* field, int width) {
    int size = width < target_size - 1 ? width + 1 : target_size;
    text::copy_bounded(target, reinterpret_cast<const char*>(field), size);
}

// Reads one field of the given width; fields 415 and 481 are copied when
// read in full. False when the file ends inside the field.
bool read_field(DosFile* file, int16_t number, unsigned width, NameRecord* record) {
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

}  // namespace

int read_field_blocks(DosFile* file, NameRecord* record) {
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

int read_name_record(DosFile* file, NameRecord* record) {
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
                if (header.upper != 1 &&
                    dos_fseek(file, -RECORD_HEADER_SIZE, dos::SEEK_FROM_CURRENT) != 0)
                    return -1;
                dos_fread(record, 1, sizeof(*record), file);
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
        if (tag == TAG_FIELD_BLOCKS) return read_field_blocks(file, record) == -1 ? -1 : 1;
        if (tag == TAG_LONG_RECORD || long_form) {
            uint32_t length;
            if (!read_u32(file, &length)) return -1;
            if (!skip(file, length)) return -1;
        }
        // any other long tag before the marker is bare: the next tag follows
    }
}
