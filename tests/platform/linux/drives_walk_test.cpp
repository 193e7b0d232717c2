// The searches of a walk over a drive: each directory read once, relative
// to its parent, and only the listings the walk goes on through kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clib/dos_calls.h"
#include "platform/linux/host_disk_context.h"
#include "tests/support/gtest/platform_test.h"

namespace {

constexpr unsigned WALK = dos::ATTR_ALL | dos::SEARCH_NAMES_ONLY | dos::SEARCH_WALK;

using Names = std::vector<std::string>;

Names walk_search(const std::string& directory) {
    Names found;
    std::string spec = directory + "\\*.*";
    dos::FindBlock block;
    for (int r = dos_find_first(spec.c_str(), WALK, &block); r == 0; r = dos_find_next(&block))
        found.push_back(block.name);
    return found;
}

class DrivesWalk : public DriveCTest {
  protected:
    long reads() const { return test_platform_.drive_hooks.listing_reads; }
};

TEST_F(DrivesWalk, KeepsTheListingOfADirectoryWithSubdirectoriesOnly) {
    write_file(c_ + "/TOP/A.DAT", "a");
    write_file(c_ + "/TOP/SUB/B.DAT", "b");
    EXPECT_EQ(walk_search("C:\\TOP"), (Names{".", "..", "A.DAT", "SUB"}));
    // \TOP's listing is kept: going into \TOP\SUB reads \TOP\SUB alone.
    long before = reads();
    EXPECT_EQ(walk_search("C:\\TOP\\SUB"), (Names{".", "..", "B.DAT"}));
    EXPECT_EQ(reads() - before, 1);
    // \TOP\SUB names no subdirectory: its listing went with its search.
    before = reads();
    EXPECT_EQ(walk_search("C:\\TOP\\SUB"), (Names{".", "..", "B.DAT"}));
    EXPECT_EQ(reads() - before, 1);
}

TEST_F(DrivesWalk, ReadsEachDirectoryOfItsOwnParentAsTheParentsChange) {
    // Names that share their beginnings, so that a parent taken for the
    // wrong one shows.
    const char* const directories[] = {"A", "AB", "A/X", "A/Y", "AB/X", "A/X/DEEP", "B/X"};
    for (const char* directory : directories) {
        std::string name = directory;
        for (char& c : name)
            if (c == '/') c = '_';
        write_file(c_ + "/" + directory + "/" + name + ".DAT", "x");
    }
    struct Case {
        const char* directory;
        Names found;
    };
    const Case cases[] = {
        {"C:\\A\\X", {".", "..", "A_X.DAT", "DEEP"}},
        {"C:\\A\\Y", {".", "..", "A_Y.DAT"}},
        {"C:\\AB\\X", {".", "..", "AB_X.DAT"}},
        {"C:\\A\\X", {".", "..", "A_X.DAT", "DEEP"}},
        {"C:\\A\\X\\DEEP", {".", "..", "A_X_DEEP.DAT"}},
        {"C:\\B\\X", {".", "..", "B_X.DAT"}},
        {"C:\\A", {".", "..", "A.DAT", "X", "Y"}},
        {"C:\\AB", {".", "..", "AB.DAT", "X"}},
        {"C:\\A\\Y", {".", "..", "A_Y.DAT"}},
    };
    for (const Case& one : cases) EXPECT_EQ(walk_search(one.directory), one.found) << one.directory;
}

TEST_F(DrivesWalk, AnotherDrivesRootInsideTheDriveStaysHidden) {
    write_file(c_ + "/INNER/HIDDEN.DAT", "x");
    write_file(c_ + "/SHOWN/FILE.DAT", "x");
    test_platform_.map_drive_to('D', c_ + "/INNER");
    ASSERT_TRUE(test_platform_.rebuild()) << test_platform_.problem();
    EXPECT_EQ(walk_search("C:"), (Names{"SHOWN"}));
}

TEST(HostDiskContext, TellsAJoinedPathWithoutMakingIt) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
        bool joined;
    };
    const Case cases[] = {
        {"/srv/c/QV", "/srv/c", "QV", true},
        {"/srv/c/QV", "/srv/c/", "QV", true},
        {"/QV", "/", "QV", true},
        {"/srv/cQV", "/srv/c", "QV", false},
        {"/srv/c/QV", "/srv/c", "Q", false},
        {"/srv/c/QV", "/srv/c", "QVX", false},
        {"/srv/d/QV", "/srv/c", "QV", false},
        {"/srv/c//QV", "/srv/c", "QV", false},
        {"/srv/c/qv", "/srv/c", "QV", false},
    };
    for (const Case& one : cases)
        EXPECT_EQ(dos::is_joined(one.path, one.directory, one.name), one.joined)
            << one.path << " = " << one.directory << " + " << one.name;
}

}  // namespace
