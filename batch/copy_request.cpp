#include "batch/copy_request.h"

#include <cstring>

#include "batch/messages.h"
#include "batch/output.h"
#include "batch/text.h"
#include "common/text.h"
#include "platform/clib/con_io.h"

namespace {

// The parameters with the blanks around each '+' taken out.
void close_up_plus(const char* rest, char* out, int size) {
    int used = 0;
    for (const char* p = rest; *p != '\0' && used < size - 1; ++p) {
        if (*p == ' ' || *p == '\t') {
            const char* next = skip_blanks(p);
            if (*next == '+' || (used > 0 && out[used - 1] == '+')) {
                p = next - 1;
                continue;
            }
        }
        out[used++] = *p;
    }
    out[used] = '\0';
}

bool split_sources(const char* word, CopyRequest* request) {
    const char* p = word;
    while (*p != '\0') {
        const char* end = std::strchr(p, '+');
        int length = end ? static_cast<int>(end - p) : static_cast<int>(std::strlen(p));
        if (length > 0) {
            if (request->source_count >= COPY_MAX_SOURCES || length >= BATCH_PATH_SIZE)
                return false;
            char* source = request->sources[request->source_count++];
            std::memcpy(source, p, static_cast<size_t>(length));
            source[length] = '\0';
        }
        p += length + (end ? 1 : 0);
    }
    return true;
}

// One switch; false for one COPY does not know.
bool take_switch(const char* word, int files_seen, CopyRequest* request) {
    if (is_switch(word, "/A") || is_switch(word, "/B")) {
        int mode = text::ascii_upper(word[1]);
        if (files_seen < 2) request->source_mode = mode;
        if (files_seen != 1) request->target_mode = mode;
        return true;
    }
    if (is_switch(word, "/V")) {
        request->verify = true;
        return true;
    }
    return is_switch(word, "/Y") || is_switch(word, "/-Y");
}

}  // namespace

bool parse_copy_request(const char* rest, CopyRequest* request) {
    std::memset(request, 0, sizeof *request);
    char text[BATCH_LINE_SIZE];
    close_up_plus(rest, text, sizeof text);
    Words words;
    split_words(text, true, &words);
    int files = 0;
    for (int i = 0; i < words.count; ++i) {
        const char* word = words.word[i];
        if (word[0] == '/') {
            if (take_switch(word, files, request)) continue;
            out_printf(batch_msg::INVALID_SWITCH, word);
            return false;
        }
        if (files == 0 && !split_sources(word, request)) {
            out_printf(batch_msg::TOO_MANY_PARAMETERS, word);
            return false;
        }
        if (files == 1) text::copy_bounded(request->target, word, sizeof request->target);
        if (files == 2) {
            out_printf(batch_msg::TOO_MANY_PARAMETERS, word);
            return false;
        }
        ++files;
    }
    if (request->source_count == 0) {
        out_puts(batch_msg::PARAMETER_MISSING);
        return false;
    }
    return true;
}
