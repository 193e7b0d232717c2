// The tests' own platform: what its options install, that it gives the
// handle back and leaves nothing behind, the catcher of a program's exit,
// the host-file helpers and the refused directory search.
#include "tests/support/test_platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/clib/con_io.h"
#include "platform/clib/dos_calls.h"
#include "tests/support/faulty_dos.h"
#include "tests/support/host_files.h"
#include "tests/support/path_refusing_dos.h"
#include "tests/support/program_exit.h"

namespace {

TEST(TestPlatformOptions, DrivesAndChangerDisksAreMappedDirectories) {
    TestPlatform p(TestPlatformOptions().with_drives("CD").with_changer('A', 2));
    ASSERT_NE(p.drives(), nullptr) << p.problem();
    EXPECT_EQ(p.drive('C'), p.root + "/drive_C");
    EXPECT_EQ(p.drive('D'), p.root + "/drive_D");
    EXPECT_EQ(p.drive('A'), p.root + "/drive_A/disk1");
    EXPECT_EQ(p.drive('B'), "");
    EXPECT_TRUE(host_exists(p.root + "/drive_A/disk2"));
    EXPECT_TRUE(g_platform->dos->drive_exists(0));
    EXPECT_FALSE(g_platform->dos->drive_exists(1));
    EXPECT_TRUE(g_platform->dos->drive_exists(3));
    EXPECT_EQ(dos_get_drive(), 2);  // C: is current, at its root
    ASSERT_TRUE(write_file(p.drive('D') + "/X.DAT", "x"));
    int handle = dos_open("D:\\X.DAT", dos::OPEN_READ);
    EXPECT_GE(handle, 0);
    if (handle >= 0) dos_close(handle);
}

TEST(TestPlatformOptions, HeapMouseAndConsoleAreInstalledAsAsked) {
    {
        TestPlatform bare;
        EXPECT_EQ(g_platform, &bare.platform);
        EXPECT_EQ(g_platform->heap, nullptr);
        EXPECT_EQ(g_platform->mouse, nullptr);
        EXPECT_EQ(g_platform->console, &bare.console);
        EXPECT_EQ(g_platform->host, &bare.host);
    }
    con::MemoryConsole own;
    TestPlatform p(TestPlatformOptions().with_heap(4096).with_mouse().with_console(&own));
    ASSERT_NE(p.heap, nullptr);
    EXPECT_EQ(g_platform->heap, p.heap.get());
    EXPECT_EQ(g_platform->mouse, &p.mouse);
    EXPECT_EQ(g_platform->console, &own);
    EXPECT_EQ(&p.screen(), &own);
    EXPECT_NE(g_platform->heap->allocate(100), nullptr);
    EXPECT_EQ(g_platform->heap->allocate(8192), nullptr);  // beyond the arena, no overflow
    con_puts("seen");
    EXPECT_EQ(own.output(), "seen");
    EXPECT_EQ(p.console.output(), "");
}

TEST(TestPlatformOptions, OwnDriveLayerStaysInPlaceOfTheMappedDrives) {
    dos::FaultyDos own(nullptr);  // never called
    TestPlatform p(TestPlatformOptions().with_dos(&own));
    EXPECT_EQ(g_platform->dos, &own);
    p.map_drive('C');
    EXPECT_EQ(g_platform->dos, &own);
    EXPECT_EQ(p.drives(), nullptr);
}

TEST(TestPlatformLifetime, HandleGoesBackAndTheDirectoryGoesAway) {
    Platform* before = g_platform;
    std::string root;
    {
        TestPlatform p(TestPlatformOptions().with_drives("C"));
        root = p.root;
        ASSERT_TRUE(write_file(p.drive('C') + "/LOCKED/IN/A.DAT", "x"));
        ASSERT_EQ(chmod((p.drive('C') + "/LOCKED").c_str(), 0), 0);
    }
    EXPECT_EQ(g_platform, before);
    EXPECT_FALSE(root.empty());
    EXPECT_FALSE(host_exists(root));
}

TEST(TestPlatformLifetime, TemporaryDirectoryLiesUnderTmpdir) {
    std::string base = make_temp_dir("tmpdir_base");
    ASSERT_FALSE(base.empty());
    const char* saved = std::getenv("TMPDIR");
    std::string saved_value = saved ? saved : "";
    setenv("TMPDIR", base.c_str(), 1);
    std::string root;
    {
        TestPlatform p;
        root = p.root;
    }
    if (saved)
        setenv("TMPDIR", saved_value.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_EQ(root.rfind(base + "/dos_test_", 0), 0u) << root;
    EXPECT_TRUE(remove_host_tree(base));
}

TEST(MemoryConsoleRecords, TranscriptKeyReadsAndTheFirstReadHook) {
    con::MemoryConsole console;
    int hook_runs = 0;
    size_t output_at_hook = 99;
    console.on_first_read = [&] {
        ++hook_runs;
        output_at_hook = console.output().size();
    };
    console.push_keys("ab");
    console.write("one", 3);
    console.clear_screen();
    console.write("two", 3);
    EXPECT_EQ(console.read_key(), 'a');
    console.write("!", 1);
    EXPECT_EQ(console.read_key(), 'b');
    console.read_key();  // input has ended: still noted
    EXPECT_EQ(console.transcript(), "one<CLS>two!");
    EXPECT_EQ(console.output(), "onetwo!");
    EXPECT_EQ(console.read_at(), (std::vector<size_t>{6, 7, 7}));
    EXPECT_EQ(hook_runs, 1);
    EXPECT_EQ(output_at_hook, 6u);
    console.clear_transcript();
    EXPECT_EQ(console.transcript(), "");
    EXPECT_EQ(console.output(), "onetwo!");
}

TEST(ExitStatusOf, GivesTheStatusTheCodeEndedWithOrReturned) {
    TestPlatform p;
    EXPECT_EQ(exit_status_of([] { con_exit(7); }), 7);
    EXPECT_EQ(exit_status_of([] { con_exit(0); }), 0);
    EXPECT_EQ(exit_status_of([] {}), RETURNED);
    bool after = false;
    EXPECT_EQ(exit_status_of([&] {
                  con_exit(3);
                  after = true;
              }),
              3);
    EXPECT_FALSE(after);
}

TEST(HostFiles, WriteReadMakeAndRemove) {
    std::string dir = make_temp_dir("host_files");
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(write_file(dir + "/A/B/C.DAT", std::string("a\0b", 3)));
    EXPECT_EQ(read_file(dir + "/A/B/C.DAT"), std::string("a\0b", 3));
    EXPECT_EQ(read_file(dir + "/A/NONE.DAT"), "");
    EXPECT_FALSE(host_exists(dir + "/A/NONE.DAT"));
    EXPECT_TRUE(make_host_dir(dir + "/D/E"));
    EXPECT_FALSE(make_host_dir(dir + "/A/B/C.DAT/F"));  // a file is in the way
    EXPECT_TRUE(set_host_mtime(dir + "/A/B/C.DAT", 733000000, 5000));
    EXPECT_EQ(host_mtime(dir + "/A/B/C.DAT").tv_sec, 733000000);
    EXPECT_EQ(host_mtime(dir + "/A/B/C.DAT").tv_nsec, 5000);
    EXPECT_EQ(host_mtime(dir + "/A/NONE.DAT").tv_sec, -1);
    empty_host_dir(dir + "/A");
    EXPECT_TRUE(host_exists(dir + "/A"));
    EXPECT_FALSE(host_exists(dir + "/A/B"));
    EXPECT_TRUE(remove_host_tree(dir));
    EXPECT_FALSE(host_exists(dir));
}

TEST(RefusingDosSearch, RefusesOnlyTheNamedPatternAsAnUnreadableDirectory) {
    TestPlatform p(TestPlatformOptions().with_drives("C"));
    ASSERT_TRUE(write_file(p.drive('C') + "/LOCKED/A.DAT", "x"));
    ASSERT_TRUE(write_file(p.drive('C') + "/OPEN/A.DAT", "x"));
    PathRefusingDos refusing(p.drives());
    refusing.refuse_search("\\locked\\*.*");
    p.platform.dos = &refusing;
    dos::FindBlock block;
    EXPECT_EQ(dos_find_first("\\LOCKED\\*.*", dos::ATTR_ALL, &block), dos::ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_find_first("\\OPEN\\*.*", dos::ATTR_ALL, &block), 0);
    EXPECT_EQ(dos_find_first("\\LOCKED\\A.DAT", dos::ATTR_ALL, &block), 0);
    p.platform.dos = p.drives();
}

}  // namespace
