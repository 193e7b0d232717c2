#include "tests/installer/sequence/sequence_fixture.h"

#include <cstdlib>
#include <cstring>

#include "common/keys.h"
#include "datafile/tagged_format.h"
#include "platform/api/platform.h"
#include "platform/clib/con_io.h"
#include "platform/clib/heap_calls.h"
#include "tests/support/gtest/platform_test.h"
#include "tests/support/host_files.h"
#include "tests/support/tagged_writer.h"
#include "tests/support/test_platform.h"

namespace sequence_test {

SequenceTest::SequenceTest(size_t heap_bytes)
    : PlatformTest(TestPlatformOptions().with_drives("C").with_heap(heap_bytes)),
      state_(new InstallState) {
    con_set_input_end_exits();
    init_install_state(state_.get());
    reset_install_globals();
}

SequenceTest::~SequenceTest() {
    release_buffers();
    reset_install_globals();
    con_set_input_end_key(KEY_ESC);
}

void SequenceTest::release_buffers() {
    release_install_state(state_.get());
    if (copy_buffer != nullptr) heap_release(copy_buffer);
    copy_buffer = nullptr;
}

std::string SequenceTest::drive(char letter) {
    std::string dir = test_platform_.drive(letter);
    if (dir.empty()) return test_platform_.map_drive(letter);
    make_host_dir(dir);
    return dir;
}

std::string SequenceTest::disk(const std::string& name) {
    std::string dir = test_platform_.root + "/disks/" + name;
    make_host_dir(dir);
    return dir;
}

void SequenceTest::changer(char letter, const std::vector<std::string>& disks) {
    std::string value;
    for (const std::string& name : disks) value += (value.empty() ? "" : ":") + disk(name);
    test_platform_.map_drive_to(letter, value);
}

void SequenceTest::set_current_drive(char letter) {
    g_platform->dos->set_current_drive(letter - 'A');
}

void SequenceTest::use_layer(dos::DosApi* layer) {
    test_platform_.platform.dos = layer != nullptr ? layer : test_platform_.drives();
}

dos::DosApi& SequenceTest::drives() { return *test_platform_.drives(); }

void SequenceTest::write(const std::string& host_dir, const std::string& path,
                         const std::string& bytes) {
    put_host_file(host_dir + "/" + path, bytes);
}

void SequenceTest::make_dir(const std::string& host_dir, const std::string& path) {
    make_host_dir(host_dir + "/" + path);
}

bool SequenceTest::exists(const std::string& host_dir, const std::string& path) {
    return host_exists(host_dir + "/" + path);
}

std::string SequenceTest::read(const std::string& host_dir, const std::string& path) {
    if (!host_exists(host_dir + "/" + path)) return "<missing " + path + ">";
    return read_file(host_dir + "/" + path);
}

std::string SequenceTest::kind_file(uint16_t kind) {
    return kind_file(kind, tagged::kind_check(kind));
}

std::string SequenceTest::kind_file(uint16_t kind, uint16_t check) {
    tagged::Writer writer;
    writer.record(-3, std::string(4, '\0')).product_kind(TAG_KIND_PRIMARY, 1, 0, 42, kind, check);
    return writer.bytes();
}

std::string SequenceTest::lsystem(uint16_t value) {
    return tagged::lsystem_file(BLOCK_TWO_BYTE, value);
}

std::string SequenceTest::disk_list_text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

void SequenceTest::keys(const std::string& bytes) { test_platform_.console.push_keys(bytes); }
size_t SequenceTest::keys_left() { return test_platform_.console.keys_left(); }
std::string SequenceTest::output() { return test_platform_.console.output(); }
std::string SequenceTest::errors() { return test_platform_.console.error_output(); }
void SequenceTest::clear_output() { test_platform_.console.clear_output(); }
void SequenceTest::set_memory(uint64_t bytes) { test_platform_.host.set_memory(bytes); }

void SequenceTest::set_free_space(char letter, uint16_t sectors_per_cluster,
                                  uint16_t available_clusters, uint16_t bytes_per_sector) {
    dos::FreeSpace space{sectors_per_cluster, available_clusters, bytes_per_sector,
                         static_cast<uint16_t>(available_clusters + 100)};
    test_platform_.drive_hooks.space_given[letter - 'A'] = true;
    test_platform_.drive_hooks.space[letter - 'A'] = space;
}

int SequenceTest::run(const std::function<void()>& stage) {
    g_platform->host_paths->drop_caches();
    return exit_status_of(stage);
}

void SequenceTest::prepare_state(DistributionEdition edition, uint16_t product_kind) {
    release_buffers();
    init_install_state(state_.get());
    reset_install_globals();
    state_->scan_buffer = static_cast<char*>(heap_allocate(SCAN_BUFFER_SIZE));
    copy_buffer = static_cast<char*>(heap_allocate(COPY_CHUNK));
    state_->current_drive = 'C';
    state_->edition = edition;
    const char* key = edition == DIST_DESIGN ? "\\DESIGN.PAR"
                      : edition == DIST_QV   ? "\\QVALL.PAR"
                                             : "\\ALL.PAR";
    std::snprintf(state_->edition_key_name, sizeof state_->edition_key_name, "%s", key);
    state_->product_kind = product_kind;
    state_->missing_kinds = product_kind;
    state_->free_space = SPACE_REQUIRED;
    is_design_edition = edition == DIST_DESIGN ? 1 : 0;
    is_qv_edition = edition == DIST_QV ? 1 : 0;
}

int SequenceTest::count(const std::string& text) {
    const std::string& all = test_platform_.console.output();
    int found = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++found;
    return found;
}

}  // namespace sequence_test
