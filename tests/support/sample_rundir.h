// Sample product run directories for tests, benchmarks and trying DRAVELIN
// by hand: catalog files of every category with their names inside.
#pragma once

#include <string>

namespace sample {

enum class Edition {
    Detail,  // PMATRIAL.DAT, the DETAIL categories, LIBRARY without MANUFACT.DAT
    Design,  // LIBRARY\MANUFACT.DAT and the categories of both editions' rows
    Both,    // the files of both: detected as DESIGN, DRAVELIN DET lists all
};

// Builds the run directory in the host directory dir (made if missing).
// Returns false when a file cannot be written.
bool build_sample_rundir(const std::string& dir, Edition edition);

}  // namespace sample
