#include "batch/expand.h"

#include <cstring>

#include "batch/environment.h"

namespace {

// Appends text to out at *used, as much as fits.
void append(char* out, int size, int* used, const char* text) {
    while (*text != '\0' && *used < size - 1) out[(*used)++] = *text++;
}

}  // namespace

const char* frame_arg(const BatchFrame* frame, int n) {
    int at = frame->shift + n;
    return at >= 0 && at < frame->arg_count ? frame->arg_text + frame->arg_at[at] : "";
}

void expand_line(const BatchSession* session, const BatchFrame* frame, const char* line, char* out,
                 int size) {
    int used = 0;
    const char* p = line;
    while (*p != '\0' && used < size - 1) {
        if (*p != '%') {
            out[used++] = *p++;
        } else if (p[1] == '%') {
            out[used++] = '%';
            p += 2;
        } else if (p[1] >= '0' && p[1] <= '9') {
            append(out, size, &used, frame_arg(frame, p[1] - '0'));
            p += 2;
        } else {
            const char* close = std::strchr(p + 1, '%');
            if (close == nullptr || close == p + 1 || close - p > BATCH_NAME_SIZE) {
                ++p;  // a lone '%'
                continue;
            }
            char name[BATCH_NAME_SIZE];
            std::memcpy(name, p + 1, static_cast<size_t>(close - p - 1));
            name[close - p - 1] = '\0';
            const char* value = batch_env_get(session, name);
            if (value != nullptr) append(out, size, &used, value);
            p = close + 1;
        }
    }
    out[used] = '\0';
}
