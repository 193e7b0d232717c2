#include "batch/batch_run.h"

#include <cstring>

#include "batch/commands.h"
#include "batch/interpreter.h"
#include "batch/messages.h"
#include "batch/session.h"
#include "batch/text.h"
#include "common/text.h"
#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"
#include "platform/clib/drive_state_calls.h"

namespace {

constexpr int DRIVES = 26;

struct DriveState {
    int current;
    bool mapped[DRIVES];
    char directory[DRIVES][BATCH_PATH_SIZE];
    bool verify;
};

void save_drives(DriveState* state) {
    state->current = dos_get_drive();
    state->verify = dos_verify();
    for (int drive = 0; drive < DRIVES; ++drive)
        state->mapped[drive] = dos_drive_exists(drive) &&
                               dos_getdcwd(drive, state->directory[drive], BATCH_PATH_SIZE) >= 0;
}

void restore_drives(const DriveState& state) {
    for (int drive = 0; drive < DRIVES; ++drive)
        if (state.mapped[drive]) dos_chdir(state.directory[drive]);
    dos_set_drive(state.current);
    dos_set_verify(state.verify);
}

// Goes to the batch program's directory; false when it is not there.
bool enter(const char* directory) {
    if (directory[0] == '\0') return true;
    if (directory[1] == ':') {
        int drive = text::ascii_upper(directory[0]) - 'A';
        dos_set_drive(drive);
        if (dos_get_drive() != drive) return false;
        if (directory[2] == '\0') return true;
    }
    return dos_chdir(directory) >= 0;
}

}  // namespace

void batch_session_init(BatchSession* session) {
    std::memset(session, 0, sizeof *session);
    session->echo_on = true;
}

int batch_run(const char* directory, const char* name, const char* params) {
    static DriveState saved;  // one run at a time: CALL stays inside it
    static BatchSession session;
    static BatchFrame frame;
    save_drives(&saved);
    // Ctrl+C asks "Terminate batch job" instead of ending the program.
    bool captured_before = con_capture_interrupts(true);
    char path[BATCH_PATH_SIZE];
    int result = -1;
    if (!enter(directory) || find_batch_program(name, path, sizeof path) != 1) {
        con_puts(batch_msg::BAD_COMMAND);
    } else {
        batch_session_init(&session);
        setup_frame(&frame, path, name, params);
        session.depth = 1;
        run_frame(&session, &frame);
        result = session.errorlevel;
    }
    restore_drives(saved);
    con_capture_interrupts(captured_before);
    return result;
}

bool batch_is_command(const char* word) { return find_command(word) != nullptr; }

int batch_run_line(const char* directory, const char* line) {
    static DriveState saved;
    static BatchSession session;
    static BatchFrame frame;
    save_drives(&saved);
    bool captured_before = con_capture_interrupts(true);
    int result = 1;
    if (!enter(directory)) {
        con_puts(batch_msg::INVALID_DIRECTORY);
    } else {
        batch_session_init(&session);
        setup_frame(&frame, "", "", "");
        session.depth = 1;
        run_line(&session, &frame, line);
        result = session.errorlevel;
    }
    restore_drives(saved);
    con_capture_interrupts(captured_before);
    return result;
}
