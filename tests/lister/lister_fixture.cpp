#include "tests/lister/lister_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "lister/lister_main.h"
#include "platform/core/arena_heap.h"

namespace fs = std::filesystem;

void ListerTest::SetUp() {
    platform_ = std::make_unique<TestPlatform>();
    roots_[0] = platform_->map_drive('C');
    roots_[1] = platform_->map_drive('D');
    platform_->set_host_cwd(roots_[0]);
    ASSERT_NE(platform_->drives(), nullptr) << platform_->problem();
    heap_ = heap::make_arena_heap(64 * 1024);
    platform_->platform.heap = heap_.get();
    platform_->platform.mouse = nullptr;
    platform_->platform.console = &console_;
}

void ListerTest::TearDown() {
    platform_.reset();
    heap_.reset();
}

void ListerTest::put_at(const std::string& base, const std::string& path,
                        const std::string& bytes) {
    ASSERT_TRUE(write_file(base + "/" + path, bytes)) << path;
}

void ListerTest::make_dir(const std::string& path) {
    ASSERT_TRUE(make_host_dir(root() + "/" + path)) << path;
}

void ListerTest::reset_drive() {
    for (const auto& entry : fs::directory_iterator(root())) fs::remove_all(entry.path());
    drives().drop_caches();
    dos_set_drive(2);
    dos_chdir("C:\\");
}

int ListerTest::run(const std::vector<std::string>& args) {
    std::error_code ignored;
    fs::remove(root() + "/DRAVELIN.TXT", ignored);
    drives().drop_caches();
    std::vector<std::string> words{"DRAVELIN"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    try {
        return lister_main(static_cast<int>(words.size()), argv.data());
    } catch (const host::ProgramExit& exit) {
        return exit.status;
    }
}

std::string ListerTest::read_host_file(const std::string& path) { return read_file(path); }

bool ListerTest::host_file_exists(const std::string& path) { return fs::exists(path); }
