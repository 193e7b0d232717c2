#include "platform/clib/dos_stdio.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/clib/dos_calls.h"

namespace {

constexpr size_t STREAM_BUFFER = 4096;
constexpr char CTRL_Z = 0x1A;

}  // namespace

// One stream. The buffer holds either bytes read ahead (pos .. length) or
// bytes waiting to be written (0 .. pending), never both at once.
struct DosFile {
    bool used;
    int handle;
    bool readable;
    bool writable;
    bool text;
    bool append;
    bool at_end;    // a read met the end of the file (or a Ctrl-Z in text mode)
    bool failed;    // a read or write failed
    bool ctrl_z;    // text mode: stopped at a Ctrl-Z
    long position;  // the handle's position in the file
    size_t pos;
    size_t length;
    size_t pending;
    char buffer[STREAM_BUFFER];
};

namespace {

DosFile streams[DOS_MAX_STREAMS];

bool valid(DosFile* file) {
    return file != nullptr && file >= streams && file < streams + DOS_MAX_STREAMS && file->used;
}

bool flush_pending(DosFile* file) {
    if (file->pending == 0) return true;
    if (file->append) {
        long end = dos_seek(file->handle, 0, dos::SEEK_FROM_END);
        if (end < 0) {
            file->failed = true;
            file->pending = 0;
            return false;
        }
        file->position = end;
    }
    long written = dos_write(file->handle, file->buffer, file->pending);
    if (written > 0) file->position += written;
    bool whole = written == static_cast<long>(file->pending);
    file->pending = 0;
    if (!whole) file->failed = true;
    return whole;
}

// Fills the read buffer: > 0 bytes read, 0 at the end, < 0 on an error.
long refill(DosFile* file) {
    if (!flush_pending(file)) return -1;
    long got = dos_read(file->handle, file->buffer, STREAM_BUFFER);
    if (got < 0) {
        file->failed = true;
        return got;
    }
    file->position += got;
    file->pos = 0;
    file->length = static_cast<size_t>(got);
    return got;
}

int raw_getc(DosFile* file) {
    if (file->pos >= file->length && refill(file) <= 0) {
        file->at_end = !file->failed;
        return DOS_EOF;
    }
    return static_cast<unsigned char>(file->buffer[file->pos++]);
}

// A text-mode byte: CR LF becomes LF, and a Ctrl-Z ends the file.
int text_getc(DosFile* file) {
    if (file->ctrl_z) {
        file->at_end = true;
        return DOS_EOF;
    }
    int c = raw_getc(file);
    if (c == CTRL_Z) {
        --file->pos;  // stays in the file, unread
        file->ctrl_z = true;
        file->at_end = true;
        return DOS_EOF;
    }
    if (c == '\r') {
        if (file->pos < file->length || refill(file) > 0) {
            if (file->buffer[file->pos] == '\n') {
                ++file->pos;
                return '\n';
            }
        }
    }
    return c;
}

// Turns a read-ahead buffer into the handle's position, before a write.
bool start_writing(DosFile* file) {
    if (!file->writable) {
        file->failed = true;
        return false;
    }
    if (file->length > 0) {
        if (file->pos != file->length) {
            long logical = file->position - static_cast<long>(file->length - file->pos);
            long at = dos_seek(file->handle, logical, dos::SEEK_FROM_START);
            if (at < 0) {
                file->failed = true;
                return false;
            }
            file->position = at;
        }
        file->pos = file->length = 0;
    }
    return true;
}

bool put_bytes(DosFile* file, const char* bytes, size_t count) {
    while (count > 0) {
        if (file->pending == 0 && count >= STREAM_BUFFER && !file->append) {
            long written = dos_write(file->handle, bytes, count);
            if (written > 0) file->position += written;
            if (written != static_cast<long>(count)) {
                file->failed = true;
                return false;
            }
            return true;
        }
        size_t room = STREAM_BUFFER - file->pending;
        size_t part = count < room ? count : room;
        std::memcpy(file->buffer + file->pending, bytes, part);
        file->pending += part;
        bytes += part;
        count -= part;
        if (file->pending == STREAM_BUFFER && !flush_pending(file)) return false;
    }
    return true;
}

// Writes count bytes, with LF as CR LF in text mode; the count of source
// bytes taken.
size_t write_bytes(DosFile* file, const char* bytes, size_t count) {
    if (!start_writing(file)) return 0;
    if (!file->text) return put_bytes(file, bytes, count) ? count : 0;
    size_t done = 0;
    while (done < count) {
        const char* line_feed =
            static_cast<const char*>(std::memchr(bytes + done, '\n', count - done));
        size_t part = line_feed ? static_cast<size_t>(line_feed - (bytes + done)) : count - done;
        if (part > 0 && !put_bytes(file, bytes + done, part)) return done;
        done += part;
        if (line_feed) {
            if (!put_bytes(file, "\r\n", 2)) return done;
            ++done;
        }
    }
    return done;
}

// The bytes of a binary stream: from the buffer, then large reads straight
// into `to` or through the buffer. A DOS read gives fewer bytes than asked
// only at the end of the file: after a short one no read is made to find
// that out again.
size_t read_binary(DosFile* file, char* to, size_t total) {
    if (!flush_pending(file)) return 0;
    size_t done = 0;
    bool short_read = false;
    while (done < total) {
        size_t ready = file->length - file->pos;
        if (ready > 0) {
            size_t part = ready < total - done ? ready : total - done;
            std::memcpy(to + done, file->buffer + file->pos, part);
            file->pos += part;
            done += part;
            continue;
        }
        if (short_read) {
            file->at_end = true;
            break;
        }
        if (total - done < STREAM_BUFFER) {
            long got = refill(file);
            if (got == 0) file->at_end = true;
            if (got <= 0) break;
            short_read = static_cast<size_t>(got) < STREAM_BUFFER;
            continue;
        }
        // A large read goes straight to the caller's buffer.
        size_t asked = total - done;
        long got = dos_read(file->handle, to + done, asked);
        if (got < 0) {
            file->failed = true;
            break;
        }
        file->position += got;
        file->pos = file->length = 0;
        if (got == 0) {
            file->at_end = true;
            break;
        }
        done += static_cast<size_t>(got);
        short_read = static_cast<size_t>(got) < asked;
    }
    return done;
}

}  // namespace

DosFile* dos_fopen(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    char kind = mode[0];
    if (kind != 'r' && kind != 'w' && kind != 'a') return nullptr;
    bool plus = false, text = true;
    for (const char* m = mode + 1; *m != '\0'; ++m) {
        if (*m == '+')
            plus = true;
        else if (*m == 'b')
            text = false;
        else if (*m == 't')
            text = true;
        else
            return nullptr;
    }
    DosFile* file = nullptr;
    for (DosFile& slot : streams) {
        if (!slot.used) {
            file = &slot;
            break;
        }
    }
    if (file == nullptr) return nullptr;

    int handle;
    if (kind == 'r') {
        handle = dos_open(path, plus ? dos::OPEN_READ_WRITE : dos::OPEN_READ);
    } else if (kind == 'w') {
        handle = dos_create(path);
    } else {
        handle = dos_open(path, plus ? dos::OPEN_READ_WRITE : dos::OPEN_WRITE);
        if (handle == dos::ERR_FILE_NOT_FOUND) handle = dos_create(path);
    }
    if (handle < 0) return nullptr;

    file->used = true;
    file->handle = handle;
    file->readable = kind == 'r' || plus;
    file->writable = kind != 'r' || plus;
    file->text = text;
    file->append = kind == 'a';
    file->at_end = file->failed = file->ctrl_z = false;
    file->position = 0;
    file->pos = file->length = file->pending = 0;
    if (file->append) {
        long end = dos_seek(handle, 0, dos::SEEK_FROM_END);
        file->position = end > 0 ? end : 0;
    }
    return file;
}

int dos_fclose(DosFile* file) {
    if (!valid(file)) return DOS_EOF;
    bool ok = flush_pending(file);
    if (dos_close(file->handle) < 0) ok = false;
    file->used = false;
    return ok ? 0 : DOS_EOF;
}

size_t dos_fread(void* buffer, size_t size, size_t count, DosFile* file) {
    if (!valid(file) || size == 0 || count == 0) return 0;
    if (!file->readable) {
        file->failed = true;
        return 0;
    }
    if (count > static_cast<size_t>(-1) / size) return 0;
    size_t total = size * count;
    char* to = static_cast<char*>(buffer);
    if (!file->text) return read_binary(file, to, total) / size;
    size_t done = 0;
    while (done < total) {
        int c = text_getc(file);
        if (c == DOS_EOF) break;
        to[done++] = static_cast<char>(c);
    }
    return done / size;
}

size_t dos_fwrite(const void* buffer, size_t size, size_t count, DosFile* file) {
    if (!valid(file) || size == 0 || count == 0) return 0;
    if (count > static_cast<size_t>(-1) / size) return 0;
    size_t done = write_bytes(file, static_cast<const char*>(buffer), size * count);
    return done / size;
}

char* dos_fgets(char* buffer, int n, DosFile* file) {
    if (!valid(file) || buffer == nullptr || n <= 0) return nullptr;
    if (!file->readable) {
        file->failed = true;
        return nullptr;
    }
    size_t limit = static_cast<size_t>(n) - 1;
    if (limit == 0) {  // room for the terminator alone, as fgets gives it
        buffer[0] = '\0';
        return buffer;
    }
    size_t done = 0;
    if (file->text) {
        while (done < limit) {
            int c = text_getc(file);
            if (c == DOS_EOF) break;
            buffer[done++] = static_cast<char>(c);
            if (c == '\n') break;
        }
    } else {
        if (!flush_pending(file)) return nullptr;
        while (done < limit) {
            if (file->pos >= file->length) {
                long got = refill(file);
                if (got <= 0) {
                    if (got == 0) file->at_end = true;
                    break;
                }
            }
            size_t ready = file->length - file->pos;
            size_t part = ready < limit - done ? ready : limit - done;
            const char* start = file->buffer + file->pos;
            const char* line_feed = static_cast<const char*>(std::memchr(start, '\n', part));
            if (line_feed) part = static_cast<size_t>(line_feed - start) + 1;
            std::memcpy(buffer + done, start, part);
            file->pos += part;
            done += part;
            if (line_feed) break;
        }
    }
    buffer[done] = '\0';
    if (file->failed || done == 0) return nullptr;
    return buffer;
}

int dos_fgetc(DosFile* file) {
    if (!valid(file)) return DOS_EOF;
    if (!file->readable) {
        file->failed = true;
        return DOS_EOF;
    }
    if (file->text) return text_getc(file);
    if (!flush_pending(file)) return DOS_EOF;
    return raw_getc(file);
}

int dos_fputc(int c, DosFile* file) {
    if (!valid(file)) return DOS_EOF;
    char byte = static_cast<char>(c);
    if (write_bytes(file, &byte, 1) != 1) return DOS_EOF;
    return static_cast<unsigned char>(byte);
}

int dos_fputs(const char* text, DosFile* file) {
    if (!valid(file) || text == nullptr) return DOS_EOF;
    size_t length = std::strlen(text);
    if (write_bytes(file, text, length) != length) return DOS_EOF;
    return 0;
}

int dos_fprintf(DosFile* file, const char* format, ...) {
    if (!valid(file) || format == nullptr) return -1;
    char local[1024];
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    int length = std::vsnprintf(local, sizeof local, format, arguments);
    va_end(arguments);
    if (length < 0) {
        va_end(again);
        return -1;
    }
    const char* text = local;
    std::vector<char> large;
    if (static_cast<size_t>(length) >= sizeof local) {
        large.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        text = large.data();
    }
    va_end(again);
    size_t count = static_cast<size_t>(length);
    if (write_bytes(file, text, count) != count) return -1;
    return length;
}

int dos_fseek(DosFile* file, long offset, int origin) {
    if (!valid(file)) return -1;
    if (!flush_pending(file)) return -1;
    long logical = file->position - static_cast<long>(file->length - file->pos);
    long target = -1;
    if (origin == dos::SEEK_FROM_START) target = offset;
    if (origin == dos::SEEK_FROM_CURRENT) {
        if (offset > 0 && logical > LONG_MAX - offset) return -1;  // past any file
        target = logical + offset;
    }
    if (origin != dos::SEEK_FROM_END) {
        if (target < 0) return -1;
        // Inside the bytes already read: no call to the drive layer.
        long buffer_start = file->position - static_cast<long>(file->length);
        if (file->length > 0 && target >= buffer_start && target <= file->position) {
            file->pos = static_cast<size_t>(target - buffer_start);
            file->at_end = file->ctrl_z = false;
            return 0;
        }
        long at = dos_seek(file->handle, target, dos::SEEK_FROM_START);
        if (at < 0) return -1;
        file->position = at;
    } else {
        long at = dos_seek(file->handle, offset, dos::SEEK_FROM_END);
        if (at < 0) return -1;
        file->position = at;
    }
    file->pos = file->length = 0;
    file->at_end = file->ctrl_z = false;
    return 0;
}

long dos_ftell(DosFile* file) {
    if (!valid(file)) return -1;
    if (file->pending > 0) return file->position + static_cast<long>(file->pending);
    return file->position - static_cast<long>(file->length - file->pos);
}

int dos_fflush(DosFile* file) {
    if (!valid(file)) return DOS_EOF;
    return flush_pending(file) ? 0 : DOS_EOF;
}

int dos_feof(DosFile* file) { return valid(file) && file->at_end ? 1 : 0; }

int dos_ferror(DosFile* file) { return valid(file) && file->failed ? 1 : 0; }

int dos_fileno(DosFile* file) { return valid(file) ? file->handle : -1; }

int dos_fcloseall() {
    int closed = 0;
    for (DosFile& file : streams) {
        if (!file.used) continue;
        dos_fclose(&file);
        ++closed;
    }
    return closed;
}
