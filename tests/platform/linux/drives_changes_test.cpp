// Changes through the drive layer: the names it creates, rename replacing a
// target in one step, and a directory cache that stays true.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clib/dos_calls.h"
#include "tests/support/gtest/platform_test.h"

namespace {

using Names = std::vector<std::string>;

Names host_names(const std::string& directory) {
    Names names;
    if (DIR* dir = ::opendir(directory.c_str())) {
        while (struct dirent* e = ::readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

Names dos_names(const char* spec) {
    Names names;
    dos::FindBlock block;
    for (int r = dos_find_first(spec, dos::ATTR_ALL, &block); r == 0; r = dos_find_next(&block))
        names.push_back(block.name);
    return names;
}

bool put(const char* path, const std::string& bytes) {
    int handle = dos_create(path);
    if (handle < 0) return false;
    bool ok = dos_write(handle, bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
    return dos_close(handle) == 0 && ok;
}

std::string get(const char* path) {
    int handle = dos_open(path, dos::OPEN_READ);
    if (handle < 0) return "<missing>";
    char buffer[256];
    long got = dos_read(handle, buffer, sizeof buffer);
    dos_close(handle);
    return std::string(buffer, got > 0 ? static_cast<size_t>(got) : 0);
}

class DrivesChanges : public DriveCTest {};

TEST_F(DrivesChanges, CreatesInUpperCaseUnlessTheNameExistsInAnotherCase) {
    write_file(c_ + "/design.bat", "old");
    ASSERT_TRUE(put("c:\\new.txt", "n"));
    ASSERT_TRUE(put("C:\\DESIGN.BAT", "fresh"));
    ASSERT_EQ(dos_mkdir("c:\\qv"), 0);
    ASSERT_TRUE(put("c:\\qv\\lib.dat", "l"));
    EXPECT_EQ(host_names(c_), (Names{"NEW.TXT", "QV", "design.bat"}));
    EXPECT_EQ(read_file(c_ + "/design.bat"), "fresh");
    EXPECT_EQ(host_names(c_ + "/QV"), (Names{"LIB.DAT"}));
    EXPECT_LT(dos_mkdir("C:\\QV"), 0);       // exists
    EXPECT_LT(dos_mkdir("C:\\NEW.TXT"), 0);  // a file of that name
    EXPECT_LT(dos_create("C:\\QV"), 0);      // a directory of that name
    EXPECT_LT(dos_create("C:\\BAD*.TXT"), 0);
    EXPECT_LT(dos_create("C:\\TOOLONGNAME.TXT"), 0);
    EXPECT_LT(dos_create("C:\\MISSING\\X.TXT"), 0);
}

TEST_F(DrivesChanges, RenameReplacesTheTargetAndKeepsItsHostSpelling) {
    write_file(c_ + "/Target.Dat", "old");
    ASSERT_TRUE(put("C:\\TEMP.$$$", "new"));
    ASSERT_EQ(dos_rename("C:\\TEMP.$$$", "C:\\TARGET.DAT"), 0);
    EXPECT_EQ(host_names(c_), (Names{"Target.Dat"}));
    EXPECT_EQ(read_file(c_ + "/Target.Dat"), "new");
    EXPECT_EQ(dos_names("C:\\*.*"), (Names{"TARGET.DAT"}));

    // Into another directory, under a new name.
    ASSERT_EQ(dos_mkdir("C:\\SUB"), 0);
    ASSERT_EQ(dos_rename("C:\\target.dat", "C:\\SUB\\moved.dat"), 0);
    EXPECT_EQ(host_names(c_ + "/SUB"), (Names{"MOVED.DAT"}));
    EXPECT_EQ(get("C:\\SUB\\MOVED.DAT"), "new");
    EXPECT_EQ(get("C:\\TARGET.DAT"), "<missing>");
}

TEST_F(DrivesChanges, RenameRefusals) {
    write_file(c_ + "/A.DAT", "a");
    make_host_dir(c_ + "/DIR");
    std::string d = test_platform_.map_drive('D');
    ASSERT_NE(test_platform_.drives(), nullptr);
    EXPECT_LT(dos_rename("C:\\NONE.DAT", "C:\\B.DAT"), 0);
    EXPECT_LT(dos_rename("C:\\A.DAT", "C:\\DIR"), 0);    // a directory in the way
    EXPECT_LT(dos_rename("C:\\A.DAT", "D:\\A.DAT"), 0);  // another drive
    EXPECT_LT(dos_rename("C:\\A.DAT", "C:\\B?.DAT"), 0);
    EXPECT_EQ(read_file(c_ + "/A.DAT"), "a");
    EXPECT_EQ(host_names(d), Names{});
    // Renaming a file to its own name changes nothing.
    EXPECT_EQ(dos_rename("C:\\A.DAT", "c:\\a.dat"), 0);
    EXPECT_EQ(host_names(c_), (Names{"A.DAT", "DIR"}));
}

TEST_F(DrivesChanges, TheCacheFollowsEveryChangeMadeThroughTheLayer) {
    write_file(c_ + "/KEEP.DAT", "k");
    // A directory changed in this very clock tick is read again at a miss;
    // one last changed a while ago is not.
    struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, c_.c_str(), past, 0), 0);
    EXPECT_EQ(dos_names("C:\\*.*"), (Names{"KEEP.DAT"}));  // listing now cached
    long reads = test_platform_.drive_hooks.listing_reads;

    ASSERT_TRUE(put("C:\\ONE.DAT", "1"));
    EXPECT_EQ(get("C:\\ONE.DAT"), "1");
    ASSERT_EQ(dos_mkdir("C:\\NEWDIR"), 0);
    EXPECT_EQ(dos_chdir("C:\\NEWDIR"), 0);
    EXPECT_EQ(dos_chdir("C:\\"), 0);
    ASSERT_EQ(dos_rename("C:\\ONE.DAT", "C:\\TWO.DAT"), 0);
    EXPECT_EQ(get("C:\\ONE.DAT"), "<missing>");
    EXPECT_EQ(get("C:\\TWO.DAT"), "1");
    ASSERT_EQ(dos_remove("C:\\KEEP.DAT"), 0);
    EXPECT_EQ(get("C:\\KEEP.DAT"), "<missing>");
    EXPECT_LT(dos_remove("C:\\KEEP.DAT"), 0);

    EXPECT_EQ(dos_names("C:\\*.*"), (Names{"NEWDIR", "TWO.DAT"}));
    EXPECT_EQ(host_names(c_), (Names{"NEWDIR", "TWO.DAT"}));
    // The search is served by the listing the changes kept true: nothing
    // was read again.
    EXPECT_EQ(test_platform_.drive_hooks.listing_reads - reads, 0);
}

TEST_F(DrivesChanges, ASearchGoesOnOverItsOwnListingWhileFilesAreCreated) {
    for (const char* name : {"A.DAT", "C.DAT", "E.DAT"}) write_file(c_ + "/" + name, "");
    dos::FindBlock block;
    Names seen;
    for (int r = dos_find_first("C:\\*.DAT", 0, &block); r == 0; r = dos_find_next(&block)) {
        seen.push_back(block.name);
        std::string next = std::string(1, static_cast<char>(block.name[0] + 1)) + ".DAT";
        ASSERT_TRUE(put(("C:\\" + next).c_str(), ""));
    }
    EXPECT_EQ(seen, (Names{"A.DAT", "C.DAT", "E.DAT"}));
    EXPECT_EQ(dos_names("C:\\*.DAT"),
              (Names{"A.DAT", "B.DAT", "C.DAT", "D.DAT", "E.DAT", "F.DAT"}));
}

TEST_F(DrivesChanges, ChangesOutsideTheLayerShowOnTheNextLookup) {
    write_file(c_ + "/OLD.DAT", "o");
    struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, c_.c_str(), past, 0), 0);
    EXPECT_EQ(get("C:\\OLD.DAT"), "o");
    // Behind the layer's back (as a child process would), without telling it.
    ASSERT_TRUE(make_host_dir(c_ + "/LATER"));
    std::FILE* f = std::fopen((c_ + "/Late.dat").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("late", f);
    std::fclose(f);
    ASSERT_EQ(std::rename((c_ + "/OLD.DAT").c_str(), (c_ + "/old.dat").c_str()), 0);
    EXPECT_EQ(get("C:\\LATE.DAT"), "late");
    EXPECT_EQ(get("C:\\OLD.DAT"), "o");
    EXPECT_EQ(dos_chdir("C:\\LATER"), 0);
    std::remove((c_ + "/old.dat").c_str());
    EXPECT_EQ(get("C:\\OLD.DAT"), "<missing>");
}

// A search that reports sizes, over a listing still known to be true: the
// directory is not read again, but each entry's status is taken from the
// host at the search, and a change that moves the directory's mark is seen.
TEST_F(DrivesChanges, AFullSearchOverAKnownListingReportsTheEntriesAsTheyAreNow) {
    write_file(c_ + "/GROW.DAT", "ab");
    struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, c_.c_str(), past, 0), 0);
    auto size_of = [](const char* spec) {
        dos::FindBlock block;
        long size = dos_find_first(spec, dos::ATTR_ALL, &block) == 0 ? block.size : -1;
        return size;
    };
    EXPECT_EQ(size_of("C:\\GROW.DAT"), 2);
    long reads = test_platform_.drive_hooks.listing_reads;
    write_file_behind(c_ + "/GROW.DAT", "abcdefg");  // the directory's mark stays
    EXPECT_EQ(size_of("C:\\GROW.DAT"), 7);
    EXPECT_EQ(test_platform_.drive_hooks.listing_reads - reads, 0);
    // A file made behind the layer's back, with the mark moved on.
    write_file_behind(c_ + "/NEW.DAT", "n");
    struct timespec later[2] = {{1000000100, 0}, {1000000100, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, c_.c_str(), later, 0), 0);
    EXPECT_EQ(dos_names("C:\\*.*"), (Names{"GROW.DAT", "NEW.DAT"}));
    EXPECT_EQ(test_platform_.drive_hooks.listing_reads - reads, 1);
}

TEST_F(DrivesChanges, AChangeInTheClockTickOfTheReadIsFoundOnceTheClockMovesOn) {
    write_file(c_ + "/FIRST.DAT", "1");
    EXPECT_EQ(get("C:\\FIRST.DAT"), "1");  // read now, in the tick of the last change
    std::FILE* f = std::fopen((c_ + "/SECOND.DAT").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("2", f);
    std::fclose(f);
    // The directory's time may not have moved; the clock does.
    struct timespec pause = {0, 30 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    EXPECT_EQ(get("C:\\SECOND.DAT"), "2");
}

TEST_F(DrivesChanges, DirectoryRenameKeepsPathsBelowItTrue) {
    ASSERT_EQ(dos_mkdir("C:\\OLD"), 0);
    ASSERT_TRUE(put("C:\\OLD\\F.DAT", "f"));
    EXPECT_EQ(get("C:\\OLD\\F.DAT"), "f");
    ASSERT_EQ(dos_rename("C:\\OLD", "C:\\NEW"), 0);
    EXPECT_EQ(get("C:\\NEW\\F.DAT"), "f");
    EXPECT_EQ(get("C:\\OLD\\F.DAT"), "<missing>");
}

}  // namespace

namespace {

TEST(DrivesDirectoryFlush, FlushesDirectoriesAndRefusesWhatIsNone) {
    TestPlatform platform;
    std::string c = platform.map_drive('C');
    ASSERT_NE(platform.drives(), nullptr) << platform.problem();
    ASSERT_EQ(dos_mkdir("C:\\SUB"), 0);
    ASSERT_TRUE(put("C:\\SUB\\F.DAT", "x"));
    const char* directories[] = {"C:\\SUB", "C:\\sub\\", "\\SUB", "SUB", "C:\\", "\\", ""};
    for (const char* path : directories) EXPECT_EQ(dos_commit_dir(path), 0) << path;
    EXPECT_EQ(dos_commit_dir("C:\\NOSUCH"), dos::ERR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_commit_dir("C:\\SUB\\F.DAT"), dos::ERR_PATH_NOT_FOUND);  // a file
    EXPECT_LT(dos_commit_dir("Q:\\"), 0);                                  // no such drive
    // The flush changes nothing in the directory.
    EXPECT_EQ(host_names(c + "/SUB"), Names{"F.DAT"});
}

}  // namespace
