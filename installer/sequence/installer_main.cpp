#include "installer/sequence/installer_main.h"

#include "installer/sequence/install_run.h"
#include "installer/sequence/install_state.h"
#include "installer/sequence/mouse_setup.h"
#include "installer/sequence/scan.h"
#include "installer/sequence/startup.h"
#include "installer/sequence/target_directory.h"
#include "platform/clib/con_io.h"
#include "platform/clib/heap_calls.h"

static_assert(INSTALLER_HEAP_NEED <= INSTALLER_HEAP_BYTES);

namespace {

// Gives the update list and the two buffers back should the run unwind to
// a caller (a test); a real run ends the process with them still held.
struct StateRelease {
    InstallState* state;
    ~StateRelease() {
        release_install_state(state);
        if (copy_buffer != nullptr) heap_release(copy_buffer);
        copy_buffer = nullptr;
    }
};

}  // namespace

int installer_main(int argc, char** argv) {
    con_set_input_end_exits();
    // The state is small (the update list grows on the heap as directories
    // are chosen), so nothing is asked of the heap before start-up.
    InstallState state;
    init_install_state(&state);
    StateRelease release{&state};
    start_up(&state, argc > 0 ? argv[0] : nullptr);
    scan_hard_disk(&state);
    if (mouse_setup_needed(&state)) set_up_mouse(&state);
    choose_target_directory(&state);
    run_installation(&state);
}
