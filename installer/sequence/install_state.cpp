#include "installer/sequence/install_state.h"

#include <cstring>

void init_install_state(InstallState* state) {
    std::memset(state, 0, sizeof *state);
    state->edition = DIST_NONE;
    state->scan_buffer = nullptr;
}
