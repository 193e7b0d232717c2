// The drives' state as free functions: removing directories, which disk a
// changer drive holds, and the changer lists a child process is given.
#include "platform/clib/drive_state_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clib/dos_calls.h"
#include "tests/support/test_platform.h"

namespace {

TEST(ChangerSetting, TheDiskInTheDriveComesFirst) {
    struct Case {
        const char* list;
        int disk;
        const char* setting;  // nullptr: no change needed
    };
    const Case cases[] = {
        {"/d/1:/d/2:/d/3", 0, nullptr},
        {"/d/1:/d/2:/d/3", 1, "DOS_DRIVE_A=/d/2:/d/3:/d/1"},
        {"/d/1:/d/2:/d/3", 2, "DOS_DRIVE_A=/d/3:/d/1:/d/2"},
        {"/d/1::/d/2:", 1, "DOS_DRIVE_A=/d/2:/d/1"},  // empty entries are no disks
        {"/d/1", 0, nullptr},
        {"/d/1:/d/2", 5, nullptr},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.list);
        char out[64] = "unchanged";
        bool changed = changer_setting("DOS_DRIVE_A", one.list, one.disk, out, sizeof out);
        EXPECT_EQ(changed, one.setting != nullptr);
        if (one.setting != nullptr) {
            EXPECT_STREQ(out, one.setting);
        }
    }
    char small[16];
    EXPECT_FALSE(changer_setting("DOS_DRIVE_A", "/d/1:/d/2", 1, small, sizeof small));
}

// A host that records what a child would be given.
class RecordingHost : public host::FakeHost {
  public:
    explicit RecordingHost(host::HostApi* env) : env_(env) {}
    const char* get_env(const char* name) override { return env_->get_env(name); }
    int run_program_with_env(const char* program, const char* const*, const char*,
                             const char* const* settings) override {
        program_ = program;
        for (const char* const* s = settings; s && *s; ++s) settings_.emplace_back(*s);
        return 0;
    }
    std::string program_;
    std::vector<std::string> settings_;

  private:
    host::HostApi* env_;
};

TEST(DriveStateCalls, AChildSeesEachChangerWithTheDiskNowInIt) {
    TestPlatform p;
    p.map_drive('C');
    std::vector<std::string> a = p.map_changer('A', 3);
    std::vector<std::string> b = p.map_changer('B', 2);
    ASSERT_TRUE(write_file(a[1] + "/ONLY2.DAT", "x"));
    int handle = dos_open("A:\\ONLY2.DAT", dos::OPEN_READ);  // brings disk 2 in
    ASSERT_GE(handle, 0);
    dos_close(handle);
    EXPECT_EQ(dos_changer_disk(0), 1);
    EXPECT_EQ(dos_changer_disk(1), 0);
    EXPECT_EQ(dos_changer_disk(2), 0);
    RecordingHost recorder(&p.host);
    p.platform.host = &recorder;
    const char* arguments[] = {"/bin/command", "/C", "X.BAT", nullptr};
    EXPECT_EQ(dos_run_with_drives("/bin/command", arguments, "/"), 0);
    p.platform.host = &p.host;
    EXPECT_EQ(recorder.program_, "/bin/command");
    EXPECT_EQ(recorder.settings_,
              std::vector<std::string>{"DOS_DRIVE_A=" + a[1] + ":" + a[2] + ":" + a[0]});
}

// A drive given as a pattern: the child gets the disks the pattern stood
// for, the one in the drive first.
TEST(DriveStateCalls, AChildSeesAPatternsDisksWithTheDiskNowInItFirst) {
    TestPlatform p;
    p.map_drive('C');
    std::string set = p.root + "/set";
    for (const char* disk : {"disk1", "disk2", "disk10"})
        ASSERT_TRUE(make_host_dir(set + "/" + disk));
    ASSERT_TRUE(write_file(set + "/disk10/ONLY10.DAT", "x"));
    p.map_drive_to('A', set + "/disk*");
    int handle = dos_open("A:\\ONLY10.DAT", dos::OPEN_READ);  // brings disk10 in
    ASSERT_GE(handle, 0);
    dos_close(handle);
    ASSERT_EQ(dos_changer_disk(0), 2);
    RecordingHost recorder(&p.host);
    p.platform.host = &recorder;
    const char* arguments[] = {"/bin/command", "/C", "X.BAT", nullptr};
    EXPECT_EQ(dos_run_with_drives("/bin/command", arguments, "/"), 0);
    p.platform.host = &p.host;
    EXPECT_EQ(recorder.settings_, std::vector<std::string>{"DOS_DRIVE_A=" + set + "/disk10:" + set +
                                                           "/disk1:" + set + "/disk2"});
}

TEST(DriveStateCalls, RemovingDirectories) {
    TestPlatform p;
    std::string c = p.map_drive('C');
    ASSERT_TRUE(make_host_dir(c + "/Empty"));
    ASSERT_TRUE(write_file(c + "/FULL/X.DAT", "x"));
    ASSERT_TRUE(write_file(c + "/FILE.DAT", "x"));
    ASSERT_TRUE(make_host_dir(c + "/HERE"));
    p.drives()->drop_caches();
    ASSERT_EQ(dos_chdir("\\HERE"), 0);
    EXPECT_EQ(dos_rmdir("C:\\EMPTY"), 0);
    EXPECT_FALSE(host_exists(c + "/Empty"));
    EXPECT_EQ(dos_rmdir("\\FULL"), dos::ERR_ACCESS_DENIED);
    EXPECT_TRUE(host_exists(c + "/FULL/X.DAT"));
    EXPECT_EQ(dos_rmdir("\\FILE.DAT"), dos::ERR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_rmdir("\\NONE"), dos::ERR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_rmdir("\\HERE"), dos::ERR_ACCESS_DENIED);  // the current directory
    EXPECT_EQ(dos_rmdir("C:\\"), dos::ERR_ACCESS_DENIED);
    EXPECT_TRUE(host_exists(c + "/HERE"));
    dos::FindBlock block;
    EXPECT_LT(dos_find_first("C:\\EMPTY", dos::ATTR_DIRECTORY, &block), 0);
}

}  // namespace
