// Shared set-up of the main sequence's tests: temporary directories as
// drives, a scripted console, an injected host, an InstallState with its
// buffers on a heap of the installer's size and the installer's globals at their first values, and
// small writers of the files a distribution and an installed product hold.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "installer/sequence/install_state.h"
#include "platform/api/dos_api.h"
#include "tests/support/gtest/platform_test.h"

namespace sequence_test {

class SequenceTest : public PlatformTest {
  protected:
    // A heap of heap_bytes behind the heap calls (the installer's figure
    // unless a test asks for less).
    explicit SequenceTest(size_t heap_bytes = INSTALLER_HEAP_NEED);
    ~SequenceTest() override;

    // The host directory of a drive (made on first use; drive C: is the
    // current drive at its root unless set otherwise).
    std::string drive(char letter);
    // A drive with a changer: every named disk folder (made on first use)
    // under the test's own folder, the first one in the drive.
    void changer(char letter, const std::vector<std::string>& disks);
    std::string disk(const std::string& name);
    void set_current_drive(char letter);
    // Puts another drive layer in front of the drives (nullptr: the drives
    // again); the drives themselves.
    void use_layer(dos::DosApi* layer);
    dos::DosApi& drives();

    // Files and folders under a host directory; "DESIGN/LT.DAT" style paths.
    void write(const std::string& host_dir, const std::string& path, const std::string& bytes);
    void make_dir(const std::string& host_dir, const std::string& path);
    bool exists(const std::string& host_dir, const std::string& path);
    std::string read(const std::string& host_dir, const std::string& path);

    // A parameter file holding the given kind word and check word (the
    // check matches the kind when check is omitted).
    static std::string kind_file(uint16_t kind);
    static std::string kind_file(uint16_t kind, uint16_t check);
    // An LSYSTEM.DAT whose first field value is value.
    static std::string lsystem(uint16_t value);
    // A DISKLIST of the given lines, with DOS line ends.
    static std::string disk_list_text(const std::vector<std::string>& lines);

    void keys(const std::string& bytes);
    size_t keys_left();
    std::string output();
    std::string errors();
    void clear_output();
    void set_memory(uint64_t bytes);
    // Free space of a drive as DOS reports it.
    void set_free_space(char letter, uint16_t sectors_per_cluster, uint16_t available_clusters,
                        uint16_t bytes_per_sector);

    // Runs a stage (the drive layer reads the directories afresh first); the
    // exit status when it ended the program, else RETURNED.
    int run(const std::function<void()>& stage);

    // The state with its two buffers, as start-up leaves them, for the
    // stages after start-up.
    InstallState& state() { return *state_; }
    // Frees the state's scan buffer and the copy buffer (before a stage that
    // allocates them anew).
    void release_buffers();
    void prepare_state(DistributionEdition edition, uint16_t product_kind);

    // How often text occurs in the console output.
    int count(const std::string& text);

  private:
    std::unique_ptr<InstallState> state_;
};

}  // namespace sequence_test
