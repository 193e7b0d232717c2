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

// One word of COPY's parameters: a name or a switch, up to a separator, a
// '/' or a '+'.
const char* next_token(const char* p, char* token, int size) {
    int length = 0;
    do {
        if (length < size - 1) token[length++] = *p;
        ++p;
    } while (*p != '\0' && !is_word_separator(*p) && *p != '/' && *p != '+');
    token[length] = '\0';
    return p;
}

struct Parse {
    int files = 0;        // names seen: the sources (one group) and the target
    int mode = 0;         // the mode of the names that follow
    int* last = nullptr;  // the mode of the name before the switch
};

// One switch; false for one COPY does not know.
bool take_switch(const char* word, Parse* parse, CopyRequest* request) {
    if (is_switch(word, "/A") || is_switch(word, "/B")) {
        parse->mode = text::ascii_upper(word[1]);
        if (parse->last != nullptr) *parse->last = parse->mode;
        return true;
    }
    if (is_switch(word, "/V")) {
        request->verify = true;
        return true;
    }
    return is_switch(word, "/Y") || is_switch(word, "/-Y");
}

// One name: a source (the first group, or after a '+') or the target.
bool take_name(const char* word, bool joined, Parse* parse, CopyRequest* request) {
    if (parse->files == 0 || joined) {
        if (request->source_count >= COPY_MAX_SOURCES ||
            std::strlen(word) >= static_cast<size_t>(BATCH_PATH_SIZE))
            return false;
        int at = request->source_count++;
        text::copy_bounded(request->sources[at], word, BATCH_PATH_SIZE);
        request->source_modes[at] = parse->mode;
        parse->last = &request->source_modes[at];
        parse->files = 1;
        return true;
    }
    if (parse->files == 2) return false;
    text::copy_bounded(request->target, word, sizeof request->target);
    request->target_mode = parse->mode;
    parse->last = &request->target_mode;
    parse->files = 2;
    return true;
}

}  // namespace

bool parse_copy_request(const char* rest, CopyRequest* request) {
    std::memset(request, 0, sizeof *request);
    char text[BATCH_LINE_SIZE];
    close_up_plus(rest, text, sizeof text);
    Parse parse;
    bool joined = false;
    for (const char* p = text; *p != '\0';) {
        if (is_word_separator(*p)) {
            ++p;
            joined = false;
            continue;
        }
        if (*p == '+') {
            ++p;
            joined = true;
            continue;
        }
        char word[BATCH_PATH_SIZE];
        p = next_token(p, word, sizeof word);
        if (word[0] == '/') {
            if (take_switch(word, &parse, request)) continue;
            out_printf(batch_msg::INVALID_SWITCH, word);
            return false;
        }
        if (!take_name(word, joined, &parse, request)) {
            out_printf(batch_msg::TOO_MANY_PARAMETERS, word);
            return false;
        }
        joined = false;
    }
    // Without a target the first source is added to, in the last mode said.
    if (parse.files < 2) request->target_mode = parse.mode;
    if (request->source_count == 0) {
        out_puts(batch_msg::PARAMETER_MISSING);
        return false;
    }
    return true;
}
