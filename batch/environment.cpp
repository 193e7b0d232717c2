#include "batch/environment.h"

#include <cstring>

#include "batch/output.h"
#include "batch/text.h"
#include "common/text.h"
#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"

namespace {

int find_var(const BatchSession* session, const char* upper) {
    for (int i = 0; i < session->env.count; ++i)
        if (text_equal_nocase(session->env.vars[i].name, upper)) return i;
    return -1;
}

}  // namespace

const char* batch_env_get(const BatchSession* session, const char* name) {
    char upper[BATCH_NAME_SIZE];
    text::copy_bounded(upper, name, sizeof upper);
    text_upper(upper);
    int at = find_var(session, upper);
    if (at >= 0) {
        const char* value = session->env.vars[at].value;
        return value[0] != '\0' ? value : nullptr;
    }
    // The host's PATH names host directories: DOS's is only what PATH set.
    if (std::strcmp(upper, "PATH") == 0) return nullptr;
    const char* host = dos_getenv(upper);
    return host != nullptr ? host : dos_getenv(name);
}

int batch_env_set(BatchSession* session, const char* name, const char* value) {
    char upper[BATCH_NAME_SIZE];
    text::copy_bounded(upper, name, sizeof upper);
    text_upper(upper);
    int at = find_var(session, upper);
    if (at < 0) {
        if (session->env.count >= BATCH_ENV_VARS) return -1;
        at = session->env.count++;
        text::copy_bounded(session->env.vars[at].name, upper, BATCH_NAME_SIZE);
    }
    text::copy_bounded(session->env.vars[at].value, value, BATCH_VALUE_SIZE);
    return 0;
}

void batch_env_list(const BatchSession* session) {
    for (int i = 0; i < session->env.count; ++i)
        if (session->env.vars[i].value[0] != '\0')
            out_printf("%s=%s\n", session->env.vars[i].name, session->env.vars[i].value);
}
