#include "installer/services/probes.h"

#include <cstdio>
#include <cstring>

#include "common/sizes.h"
#include "datafile/tagged_format.h"
#include "installer/services/file_copy.h"
#include "installer/services/install_globals.h"
#include "platform/clib/dos_calls.h"

namespace {

// Records walked from the start of a parameter file for its product kind.
constexpr int KIND_RECORDS_WALKED = 8;
// Bytes of the first element that hold the kind and the check word.
constexpr int KIND_ELEMENT_USED = KIND_CHECK_OFFSET + 2;

// The file being probed: its handle, and its path for the line that names
// a read error.
struct Probed {
    int handle;
    const char* path;
};

// Reads up to count bytes; returns how many came (0 at the end). An I/O
// error is no end of the file: it stops the run with the read error, as at
// the open, since the answer decides what is written over.
long read_bytes(const Probed& file, void* buffer, long count) {
    long total = 0;
    while (total < count) {
        long got = dos_read(file.handle, static_cast<char*>(buffer) + total,
                            static_cast<unsigned long>(count - total));
        if (got < 0 && is_read_error(static_cast<int>(got)))
            stop_on_read_error("cannot read", file.path, static_cast<int>(got));
        if (got <= 0) break;
        total += got;
    }
    return total;
}

uint16_t little_endian(const unsigned char* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// A 16-bit word; bytes the file does not provide count as 0. False when
// the file gave fewer than 2 bytes.
bool read_word(const Probed& file, uint16_t* value) {
    unsigned char bytes[2] = {0, 0};
    bool whole = read_bytes(file, bytes, 2) == 2;
    *value = little_endian(bytes);
    return whole;
}

// The kind and check words from a product-kind record, the file positioned
// after its tag.
void read_kind_element(const Probed& file, uint16_t* kind, uint16_t* check) {
    uint16_t upper = 0;
    uint16_t lower = 0;
    uint16_t length = 0;
    read_word(file, &upper);
    read_word(file, &lower);
    read_word(file, &length);
    uint16_t element_size =
        upper > lower ? static_cast<uint16_t>(length / static_cast<uint16_t>(upper - lower))
                      : length;
    unsigned char element[KIND_ELEMENT_USED] = {};
    long wanted = element_size < KIND_ELEMENT_USED ? element_size : KIND_ELEMENT_USED;
    read_bytes(file, element, wanted);
    *kind = little_endian(element + KIND_WORD_OFFSET);
    *check = little_endian(element + KIND_CHECK_OFFSET);
}

int16_t close_with(int handle, int16_t result) {
    dos_close(handle);
    return result;
}

}  // namespace

uint16_t read_product_kind(const char* path) {
    int handle = dos_open(path, dos::OPEN_READ);
    if (handle < 0 && is_read_error(handle)) stop_on_read_error("cannot read", path, handle);
    if (handle < 0) return KIND_OPEN_FAILED;
    const Probed file{handle, path};

    uint16_t kind = 0;
    uint16_t check = 0;
    bool found = false;
    for (int record = 0; record < KIND_RECORDS_WALKED && !found; ++record) {
        uint16_t word = 0;
        read_word(file, &word);
        int16_t tag = static_cast<int16_t>(word);
        if (tag == TAG_KIND_PRIMARY || tag == TAG_KIND_SECONDARY) {
            read_kind_element(file, &kind, &check);
            found = true;
        } else {
            // Taken as a short-header record: upper and lower passed over,
            // the payload skipped by its length.
            dos_seek(handle, 4, dos::SEEK_FROM_CURRENT);
            uint16_t length = 0;
            read_word(file, &length);
            dos_seek(handle, length, dos::SEEK_FROM_CURRENT);
        }
    }
    dos_close(handle);

    if (!found || check != static_cast<uint16_t>(kind + KIND_CHECK_BIAS)) return KIND_CHECK_FAILED;
    return kind;
}

int16_t probe_lsystem(const char* directory) {
    char path[DOS_PATH_SIZE];
    int length = std::snprintf(path, sizeof path, "%s\\LSYSTEM.DAT", directory);
    if (length < 0 || length >= static_cast<int>(sizeof path)) return LSYSTEM_NO_FILE;
    int handle = dos_open(path, dos::OPEN_READ);
    if (handle < 0 && is_read_error(handle)) stop_on_read_error("cannot read", path, handle);
    if (handle < 0) return LSYSTEM_NO_FILE;
    const Probed file{handle, path};

    uint16_t word = 0;
    if (!read_word(file, &word) || static_cast<int16_t>(word) != TAG_FIELD_BLOCKS)
        return close_with(handle, LSYSTEM_BAD_TAG);

    // Every pass reads a block header, so the walk ends with the file.
    for (;;) {
        unsigned char type_byte = 0;
        if (read_bytes(file, &type_byte, 1) != 1) return close_with(handle, LSYSTEM_NO_VALUE);
        int8_t type = static_cast<int8_t>(type_byte);
        if (type == BLOCK_END) return close_with(handle, LSYSTEM_NO_VALUE);
        if (type != BLOCK_TWO_BYTE && type != BLOCK_EIGHT_BYTE && type != BLOCK_SIZED)
            return close_with(handle, LSYSTEM_BAD_TYPE);

        uint16_t first = 0;
        uint16_t end = 0;
        if (!read_word(file, &first) || !read_word(file, &end))
            return close_with(handle, LSYSTEM_NO_VALUE);
        if (static_cast<int16_t>(first) >= static_cast<int16_t>(end)) continue;

        uint16_t value = 0;
        if (type == BLOCK_SIZED && !read_word(file, &value))
            return close_with(handle, LSYSTEM_NO_VALUE);
        if (!read_word(file, &value)) return close_with(handle, LSYSTEM_NO_VALUE);
        return close_with(handle, value != 0 ? static_cast<int16_t>(KIND_EURO)
                                             : static_cast<int16_t>(KIND_FRAME));
    }
}
