// Nothing changed outside the drives: symbolic links at a created name, to
// files and directories outside every drive, drives mapped through links,
// read-only files (also for the superuser), and directories that cannot be
// read, each with what is on the disk afterwards.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/clib/dos_calls.h"
#include "tests/support/host_files.h"
#include "tests/support/program_exit.h"
#include "tests/support/test_platform.h"

namespace {

// Creates (or with mode, opens) path through the layer and writes bytes;
// the handle's result, or the write's error.
int put(const char* path, const std::string& bytes, int mode = -1) {
    int handle = mode < 0 ? dos_create(path) : dos_open(path, mode);
    if (handle < 0) return handle;
    long wrote = dos_write(handle, bytes.data(), bytes.size());
    int closed = dos_close(handle);
    if (wrote != static_cast<long>(bytes.size())) return wrote < 0 ? static_cast<int>(wrote) : -1;
    return closed;
}

std::string get(const char* path) {
    int handle = dos_open(path, dos::OPEN_READ);
    if (handle < 0) return "<error " + std::to_string(handle) + ">";
    char buffer[256];
    long got = dos_read(handle, buffer, sizeof buffer);
    dos_close(handle);
    return std::string(buffer, got > 0 ? static_cast<size_t>(got) : 0);
}

class DrivesOutside : public ::testing::Test {
  protected:
    void SetUp() override {
        c_ = platform_.map_drive('C');
        outside_ = platform_.root + "/outside";
        ASSERT_TRUE(make_host_dir(outside_));
        ASSERT_TRUE(write_file(outside_ + "/VICTIM.TXT", "outside"));
        ASSERT_NE(platform_.drives(), nullptr) << platform_.problem();
    }
    void link(const std::string& target, const std::string& name) {
        ASSERT_EQ(::symlink(target.c_str(), (c_ + "/" + name).c_str()), 0) << name;
        platform_.drives()->drop_caches();
    }

    TestPlatform platform_;
    std::string c_;
    std::string outside_;
};

TEST_F(DrivesOutside, ACreateReplacesALinkAtItsNameAndLeavesTheTargetAlone) {
    struct Case {
        const char* what;
        std::string target;  // of the link C:\NAME.$$$
        int result;          // of the create
        bool replaced;       // the link became a regular file with the new bytes
        std::string target_after;
    };
    write_file(c_ + "/INSIDE.DAT", "inside");
    write_file(c_ + "/LOCKED.DAT", "locked");
    ASSERT_EQ(::chmod((c_ + "/LOCKED.DAT").c_str(), 0444), 0);
    const Case cases[] = {
        {"a file outside", outside_ + "/VICTIM.TXT", 0, true, "outside"},
        {"a file inside", c_ + "/INSIDE.DAT", 0, true, "inside"},
        {"a name outside that does not exist", outside_ + "/NEW.TXT", 0, true, "<none>"},
        {"a read-only file", c_ + "/LOCKED.DAT", dos::ERR_ACCESS_DENIED, false, "locked"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        ::unlink((c_ + "/NAME.$$$").c_str());
        link(one.target, "NAME.$$$");
        EXPECT_EQ(put("C:\\NAME.$$$", "new"), one.result);
        EXPECT_EQ(host_is_regular(c_ + "/NAME.$$$"), one.replaced);
        EXPECT_EQ(host_is_link(c_ + "/NAME.$$$"), !one.replaced);
        EXPECT_EQ(read_file(c_ + "/NAME.$$$"), one.replaced ? "new" : one.target_after);
        EXPECT_EQ(host_exists(one.target) ? read_file(one.target) : "<none>", one.target_after);
    }
}

TEST_F(DrivesOutside, OpeningForWritingFollowsALinkOnlyIntoADrive) {
    write_file(c_ + "/INSIDE.DAT", "inside");
    link("INSIDE.DAT", "IN.LNK");
    link(outside_ + "/VICTIM.TXT", "OUT.LNK");
    for (int mode : {dos::OPEN_WRITE, dos::OPEN_READ_WRITE}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(put("C:\\IN.LNK", "INSIDE", mode), 0);
        EXPECT_EQ(read_file(c_ + "/INSIDE.DAT"), "INSIDE");
        EXPECT_EQ(dos_open("C:\\OUT.LNK", mode), dos::ERR_ACCESS_DENIED);
        EXPECT_EQ(read_file(outside_ + "/VICTIM.TXT"), "outside");
        EXPECT_TRUE(host_is_link(c_ + "/OUT.LNK"));
    }
    // Reading follows links wherever they lead.
    EXPECT_EQ(get("C:\\OUT.LNK"), "outside");
}

TEST_F(DrivesOutside, NothingChangesInADirectoryOutsideReachedThroughALink) {
    write_file(c_ + "/HERE.DAT", "here");
    make_host_dir(outside_ + "/SUB");
    make_host_dir(c_ + "/QV");
    link(outside_, "OUT");
    link("QV", "IN");
    struct Case {
        const char* what;
        std::function<int()> call;
    };
    const Case refused[] = {
        {"create", [] { return put("C:\\OUT\\NEW.TXT", "x"); }},
        {"create over", [] { return put("C:\\OUT\\VICTIM.TXT", "x"); }},
        {"open for writing", [] { return dos_open("C:\\OUT\\VICTIM.TXT", dos::OPEN_WRITE); }},
        {"make a directory", [] { return dos_mkdir("C:\\OUT\\NEWDIR"); }},
        {"remove", [] { return dos_remove("C:\\OUT\\VICTIM.TXT"); }},
        {"rename inside it", [] { return dos_rename("C:\\OUT\\VICTIM.TXT", "C:\\OUT\\X.TXT"); }},
        {"rename into it", [] { return dos_rename("C:\\HERE.DAT", "C:\\OUT\\HERE.DAT"); }},
        {"rename out of it", [] { return dos_rename("C:\\OUT\\VICTIM.TXT", "C:\\V.TXT"); }},
        {"create below it", [] { return put("C:\\OUT\\SUB\\NEW.TXT", "x"); }},
    };
    for (const Case& one : refused) {
        SCOPED_TRACE(one.what);
        EXPECT_EQ(one.call(), dos::ERR_ACCESS_DENIED);
    }
    EXPECT_EQ(read_file(outside_ + "/VICTIM.TXT"), "outside");
    EXPECT_FALSE(host_exists(outside_ + "/NEW.TXT"));
    EXPECT_FALSE(host_exists(outside_ + "/NEWDIR"));
    EXPECT_FALSE(host_exists(outside_ + "/X.TXT"));
    EXPECT_FALSE(host_exists(outside_ + "/HERE.DAT"));
    EXPECT_FALSE(host_exists(outside_ + "/SUB/NEW.TXT"));
    EXPECT_EQ(read_file(c_ + "/HERE.DAT"), "here");
    // Read through the link as before; a link to a directory of the drive
    // takes changes as the directory itself does.
    EXPECT_EQ(get("C:\\OUT\\VICTIM.TXT"), "outside");
    EXPECT_EQ(put("C:\\IN\\NEW.TXT", "new"), 0);
    EXPECT_EQ(dos_mkdir("C:\\IN\\LIBRARY"), 0);
    EXPECT_EQ(dos_rename("C:\\HERE.DAT", "C:\\IN\\HERE.DAT"), 0);
    EXPECT_EQ(read_file(c_ + "/QV/NEW.TXT"), "new");
    EXPECT_EQ(read_file(c_ + "/QV/HERE.DAT"), "here");
    EXPECT_TRUE(host_exists(c_ + "/QV/LIBRARY"));
    EXPECT_EQ(dos_remove("C:\\IN\\NEW.TXT"), 0);
    EXPECT_FALSE(host_exists(c_ + "/QV/NEW.TXT"));
}

TEST_F(DrivesOutside, ADriveMappedThroughALinkTakesChangesAsBefore) {
    std::string real = platform_.root + "/deep/real";
    ASSERT_TRUE(make_host_dir(real + "/QV"));
    std::string via = platform_.root + "/via";
    ASSERT_EQ(::symlink(real.c_str(), via.c_str()), 0);
    platform_.map_drive_to('C', via);
    platform_.set_host_cwd(via);
    ASSERT_NE(platform_.drives(), nullptr) << platform_.problem();
    EXPECT_EQ(platform_.drive_hooks.drive_root[2], real);
    EXPECT_EQ(put("C:\\QV\\A.DAT", "a"), 0);
    EXPECT_EQ(dos_mkdir("C:\\QV\\LIBRARY"), 0);
    EXPECT_EQ(dos_rename("C:\\QV\\A.DAT", "C:\\QV\\LIBRARY\\B.DAT"), 0);
    EXPECT_EQ(put("C:\\QV\\LIBRARY\\B.DAT", "b", dos::OPEN_WRITE), 0);
    EXPECT_EQ(read_file(real + "/QV/LIBRARY/B.DAT"), "b");
    EXPECT_EQ(dos_remove("C:\\QV\\LIBRARY\\B.DAT"), 0);
    EXPECT_FALSE(host_exists(real + "/QV/LIBRARY/B.DAT"));
}

TEST_F(DrivesOutside, SettingsAndTheStartDirectoryFollowLinksBeforeDotDot) {
    // via -> deep/inner: "via/.." is deep as the host sees it, the test
    // root as text would have it.
    std::string deep = platform_.root + "/deep";
    ASSERT_TRUE(make_host_dir(deep + "/inner/QV"));
    ASSERT_EQ(::symlink((deep + "/inner").c_str(), (platform_.root + "/via").c_str()), 0);
    platform_.map_drive_to('C', platform_.root + "/via/..");
    platform_.set_host_cwd(platform_.root + "/via/../inner/QV");
    ASSERT_NE(platform_.drives(), nullptr) << platform_.problem();
    EXPECT_EQ(platform_.drive_hooks.drive_root[2], deep);
    char current[dos::PATH_TEXT_SIZE];
    ASSERT_EQ(platform_.drives()->get_current_dir(2, current, sizeof current), 0);
    EXPECT_STREQ(current, "C:\\INNER\\QV");
    // Inside the drive ".." at the root stays there.
    EXPECT_EQ(dos_chdir("C:\\..\\..\\INNER\\.."), 0);
    ASSERT_EQ(platform_.drives()->get_current_dir(2, current, sizeof current), 0);
    EXPECT_STREQ(current, "C:\\");
}

TEST_F(DrivesOutside, AReadOnlyFileIsKeptEvenForTheSuperuser) {
    write_file(c_ + "/RO.TXT", "kept");
    write_file(c_ + "/NEW.TXT", "new");
    ASSERT_EQ(::chmod((c_ + "/RO.TXT").c_str(), 0444), 0);
    EXPECT_EQ(dos_create("C:\\RO.TXT"), dos::ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_open("C:\\RO.TXT", dos::OPEN_WRITE), dos::ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_open("C:\\RO.TXT", dos::OPEN_READ_WRITE), dos::ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_rename("C:\\NEW.TXT", "C:\\RO.TXT"), dos::ERR_ACCESS_DENIED);
    EXPECT_EQ(read_file(c_ + "/RO.TXT"), "kept");
    EXPECT_EQ(read_file(c_ + "/NEW.TXT"), "new");
    EXPECT_EQ(get("C:\\RO.TXT"), "kept");
    // A write bit for anyone makes it writable to the superuser.
    ASSERT_EQ(::chmod((c_ + "/RO.TXT").c_str(), geteuid() == 0 ? 0464 : 0644), 0);
    EXPECT_EQ(put("C:\\RO.TXT", "replaced"), 0);
    EXPECT_EQ(read_file(c_ + "/RO.TXT"), "replaced");
}

TEST_F(DrivesOutside, ADirectoryThatCannotBeReadFailsTheSearchAsAccessDenied) {
    write_file(c_ + "/LOCKED/SUB/A.DAT", "a");
    write_file(c_ + "/OPEN/A.DAT", "a");
    make_host_dir(c_ + "/EMPTY");
    // nobody must get to the drive at all.
    ASSERT_EQ(::chmod(platform_.root.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(c_.c_str(), 0755), 0);
    ASSERT_EQ(::chmod((c_ + "/LOCKED").c_str(), 0), 0);
    int status = exit_status_as_unprivileged([] {
        struct Case {
            const char* spec;
            int result;
        };
        const Case cases[] = {
            {"C:\\LOCKED\\*.*", dos::ERR_ACCESS_DENIED},
            {"C:\\LOCKED\\SUB\\*.*", dos::ERR_ACCESS_DENIED},
            {"C:\\OPEN\\*.DAT", 0},
            {"C:\\EMPTY\\*.DAT", dos::ERR_FILE_NOT_FOUND},
            {"C:\\NOWHERE\\*.*", dos::ERR_PATH_NOT_FOUND},
        };
        int failed = 0;
        for (int i = 0; i < static_cast<int>(sizeof cases / sizeof cases[0]); ++i) {
            dos::FindBlock block;
            int result = dos_find_first(cases[i].spec, dos::ATTR_ALL, &block);
            if (result != cases[i].result) failed |= 1 << i;
        }
        // Names-only, as the walk of the hard disk searches.
        dos::FindBlock block;
        if (dos_find_first("C:\\LOCKED\\*.*", dos::ATTR_ALL | dos::SEARCH_NAMES_ONLY, &block) !=
            dos::ERR_ACCESS_DENIED)
            failed |= 1 << 6;
        return failed;
    });
    ::chmod((c_ + "/LOCKED").c_str(), 0755);
    EXPECT_EQ(status, 0) << "the cases that failed, as bits (100: no unprivileged user)";
}

// The creates of a copy into one directory follow one another there; a
// create after the directory's path was changed on the host goes where the
// path leads now, and never outside the drive.
TEST_F(DrivesOutside, ACreateGoesWhereTheDirectorysPathLeadsNow) {
    struct Case {
        const char* what;
        std::function<void()> change;  // of C:\QV, on the host, after a create in it
        int result;                    // of the next create there
        bool in_path;                  // B.DAT made at the path
    };
    const std::string qv = c_ + "/QV";
    const std::string old = c_ + "/OLD";
    const Case cases[] = {
        {"moved away, a link to a directory outside in its place",
         [&] {
             ASSERT_EQ(::rename(qv.c_str(), old.c_str()), 0);
             ASSERT_EQ(::symlink(outside_.c_str(), qv.c_str()), 0);
         },
         dos::ERR_ACCESS_DENIED, false},
        {"removed and made again",
         [&] {
             ASSERT_EQ(::unlink((qv + "/A.DAT").c_str()), 0);
             ASSERT_EQ(::rmdir(qv.c_str()), 0);
             ASSERT_TRUE(make_host_dir(qv));
         },
         0, true},
        {"moved away, another directory in its place",
         [&] {
             ASSERT_EQ(::rename(qv.c_str(), old.c_str()), 0);
             ASSERT_TRUE(make_host_dir(qv));
         },
         0, true},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        ::unlink(qv.c_str());
        remove_host_tree(qv);
        remove_host_tree(old);
        ASSERT_TRUE(make_host_dir(qv));
        platform_.drives()->drop_caches();
        ASSERT_EQ(put("C:\\QV\\A.DAT", "a"), 0);
        one.change();
        platform_.drives()->drop_caches();
        EXPECT_EQ(put("C:\\QV\\B.DAT", "b"), one.result);
        EXPECT_EQ(read_file(qv + "/B.DAT"), one.in_path ? "b" : "");
        EXPECT_FALSE(host_exists(old + "/B.DAT"));
        EXPECT_FALSE(host_exists(outside_ + "/B.DAT"));
    }
    ::unlink(qv.c_str());
}

// A create over an existing file needs no room for a new entry: it writes
// over the file in a directory where nothing new can be made, and makes
// nothing new there.
TEST_F(DrivesOutside, ACreateOverAFileNeedsNoRightToMakeOne) {
    write_file(c_ + "/FULL/OLD.DAT", "old bytes");
    ASSERT_EQ(::chmod((c_ + "/FULL/OLD.DAT").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(platform_.root.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(c_.c_str(), 0755), 0);
    ASSERT_EQ(::chmod((c_ + "/FULL").c_str(), 0555), 0);
    int status = exit_status_as_unprivileged([] {
        int failed = 0;
        if (put("C:\\FULL\\OLD.DAT", "new") != 0) failed |= 1;
        if (put("C:\\FULL\\NEW.DAT", "new") != dos::ERR_ACCESS_DENIED) failed |= 2;
        return failed;
    });
    ::chmod((c_ + "/FULL").c_str(), 0755);
    EXPECT_EQ(status, 0) << "the cases that failed, as bits (100: no unprivileged user)";
    EXPECT_EQ(read_file(c_ + "/FULL/OLD.DAT"), "new");
    EXPECT_FALSE(host_exists(c_ + "/FULL/NEW.DAT"));
}

}  // namespace
