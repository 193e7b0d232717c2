#include "installer/sequence/installer_main.h"

#include <cstdlib>

#include "installer/sequence/install_run.h"
#include "installer/sequence/install_state.h"
#include "installer/sequence/mouse_setup.h"
#include "installer/sequence/scan.h"
#include "installer/sequence/startup.h"
#include "installer/sequence/target_directory.h"
#include "platform/clib/con_io.h"

namespace {

// Gives the state and the two buffers back should the run unwind to a
// caller (a test); a real run ends the process with them still held.
struct StateRelease {
    InstallState* state;
    ~StateRelease() {
        std::free(state->scan_buffer);
        std::free(copy_buffer);
        copy_buffer = nullptr;
        std::free(state);
    }
};

}  // namespace

int installer_main(int argc, char** argv) {
    con_set_input_end_exits();
    // The update list has room for every directory a scan can visit: far
    // more than a small stack holds, so the state lives on the heap.
    auto* state = static_cast<InstallState*>(std::malloc(sizeof(InstallState)));
    if (state == nullptr) memory_advice();
    init_install_state(state);
    StateRelease release{state};
    start_up(state, argc > 0 ? argv[0] : nullptr);
    scan_hard_disk(state);
    if (mouse_setup_needed(state)) set_up_mouse(state);
    choose_target_directory(state);
    run_installation(state);
}
