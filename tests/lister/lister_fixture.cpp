#include "tests/lister/lister_fixture.h"

#include "lister/lister_main.h"
#include "platform/clib/con_io.h"

ListerTest::ListerTest()
    : PlatformTest(TestPlatformOptions().with_drives("CD").with_heap(64 * 1024)) {}

void ListerTest::reset_drive() {
    empty_host_dir(root());
    dos_set_drive(2);
    dos_chdir("C:\\");
}

int ListerTest::run(const std::vector<std::string>& args) {
    remove_host_tree(root() + "/DRAVELIN.TXT");
    std::vector<std::string> words{"DRAVELIN"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return exit_status_of(
        [&] { con_exit(lister_main(static_cast<int>(words.size()), argv.data())); });
}
