// Directory searches: order, "." and "..", the attribute mask, what is
// reported, and the entries a search never shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/clib/dos_calls.h"
#include "tests/support/gtest/platform_test.h"

namespace {

struct Found {
    std::string name;
    unsigned attribute;
    uint32_t size;
};

std::vector<Found> search(const char* spec, unsigned attributes) {
    std::vector<Found> found;
    dos::FindBlock block;
    for (int r = dos_find_first(spec, attributes, &block); r == 0; r = dos_find_next(&block))
        found.push_back({block.name, block.attribute, block.size});
    return found;
}

std::vector<std::string> names(const std::vector<Found>& found) {
    std::vector<std::string> result;
    for (const Found& f : found) result.push_back(f.name);
    return result;
}

using Names = std::vector<std::string>;

class DrivesSearch : public DriveCTest {};

TEST_F(DrivesSearch, ListsInByteOrderOfTheDosNamesInUpperCase) {
    for (const char* name : {"zeta.dat", "Alpha.DAT", "mid.dat", "B.DAT", "_x.dat", "\x81.dat"})
        write_file(c_ + "/" + name, "12345");
    EXPECT_EQ(names(search("C:\\*.DAT", 0)),
              (Names{"ALPHA.DAT", "B.DAT", "MID.DAT", "ZETA.DAT", "_X.DAT", "\x81.DAT"}));
}

TEST_F(DrivesSearch, ALinkToADirectoryIsADirectoryForEverySearchAndMarkedForTheWalk) {
    write_file(c_ + "/REAL/IN.MGR", "x");
    write_file(c_ + "/FILE.MGR", "x");
    ASSERT_EQ(::symlink("REAL", (c_ + "/DIRL.MGR").c_str()), 0);
    ASSERT_EQ(::symlink("FILE.MGR", (c_ + "/FILEL.MGR").c_str()), 0);
    struct Case {
        const char* what;
        unsigned attributes;
        Names found;
    };
    const unsigned names_only = dos::SEARCH_NAMES_ONLY;
    const Case cases[] = {
        {"files", dos::ATTR_ARCHIVE, {"FILE.MGR", "FILEL.MGR"}},
        {"files, names only", names_only, {"FILE.MGR", "FILEL.MGR"}},
        {"all", dos::ATTR_ALL, {"DIRL.MGR", "FILE.MGR", "FILEL.MGR"}},
        {"all, names only", dos::ATTR_ALL | names_only, {"DIRL.MGR", "FILE.MGR", "FILEL.MGR"}},
        {"the walk's",
         dos::ATTR_ALL | names_only | dos::SEARCH_WALK,
         {"DIRL.MGR", "FILE.MGR", "FILEL.MGR"}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        Names found;
        dos::FindBlock block;
        for (int r = dos_find_first("C:\\*.MGR", one.attributes, &block); r == 0;
             r = dos_find_next(&block)) {
            found.push_back(block.name);
            bool link_to_directory = std::string(block.name) == "DIRL.MGR";
            EXPECT_EQ((block.attribute & dos::ATTR_DIRECTORY) != 0, link_to_directory)
                << block.name;
            // Only a names-only search marks the link, and only that one.
            EXPECT_EQ(dos::found_through_link(block),
                      link_to_directory && (one.attributes & names_only) != 0)
                << block.name;
        }
        EXPECT_EQ(found, one.found);
    }
    // The directory itself carries no mark.
    dos::FindBlock block;
    ASSERT_EQ(dos_find_first("C:\\REAL", dos::ATTR_ALL | names_only, &block), 0);
    EXPECT_NE(block.attribute & dos::ATTR_DIRECTORY, 0);
    EXPECT_FALSE(dos::found_through_link(block));
}

TEST_F(DrivesSearch, OrdersNamesThatDifferLateOrInCaseOnly) {
    // Names alike in their first eight bytes and beyond, ends at each place,
    // and names that differ in letter case only (of those the first in byte
    // order of the host names stays).
    for (const char* name :
         {"abcdefgh.dab", "ABCDEFGH.DAT", "ABCDEFGH", "ABCDEFGH.A", "ABCDEFG.DAT", "ABCDEFGx.DAT",
          "Abcdefgh.dac", "ABCDEFGH.DAx", "A.B", "a", "Mixed.DAT", "MIXED.DAT", "mixed.daT"})
        write_file(c_ + "/" + name, "1");
    const Names expected{"A",
                         "A.B",
                         "ABCDEFG.DAT",
                         "ABCDEFGH",
                         "ABCDEFGH.A",
                         "ABCDEFGH.DAB",
                         "ABCDEFGH.DAC",
                         "ABCDEFGH.DAT",
                         "ABCDEFGH.DAX",
                         "ABCDEFGX.DAT",
                         "MIXED.DAT"};
    EXPECT_EQ(names(search("C:\\*.*", 0)), expected);
    EXPECT_EQ(names(search("C:\\*.*", dos::ATTR_ALL | dos::SEARCH_NAMES_ONLY | dos::SEARCH_WALK)),
              expected);
    int handle = dos_open("C:\\MIXED.DAT", dos::OPEN_READ);
    ASSERT_GE(handle, 0);
    dos_close(handle);
}

TEST_F(DrivesSearch, DirectoriesOnlyWithTheirBitAndDotsFirstBelowTheRoot) {
    write_file(c_ + "/QV/B.DAT", "");
    write_file(c_ + "/QV/A.DAT", "");
    make_host_dir(c_ + "/QV/LIBRARY");
    make_host_dir(c_ + "/TOP");

    EXPECT_EQ(names(search("C:\\QV\\*.*", 0)), (Names{"A.DAT", "B.DAT"}));
    EXPECT_EQ(names(search("C:\\QV\\*.*", dos::ATTR_DIRECTORY)),
              (Names{".", "..", "A.DAT", "B.DAT", "LIBRARY"}));
    EXPECT_EQ(names(search("C:\\QV\\*", dos::ATTR_ALL)),
              (Names{".", "..", "A.DAT", "B.DAT", "LIBRARY"}));
    // Another pattern, or the root: no dot entries.
    EXPECT_EQ(names(search("C:\\QV\\LIB*", dos::ATTR_ALL)), (Names{"LIBRARY"}));
    EXPECT_EQ(names(search("C:\\*.*", dos::ATTR_ALL)), (Names{"QV", "TOP"}));
    // Relative to the current directory of the drive.
    ASSERT_EQ(dos_chdir("\\QV"), 0);
    EXPECT_EQ(names(search("*.*", dos::ATTR_DIRECTORY)),
              (Names{".", "..", "A.DAT", "B.DAT", "LIBRARY"}));
    EXPECT_EQ(names(search("LIBRARY\\..\\A*", 0)), (Names{"A.DAT"}));
}

TEST_F(DrivesSearch, ReportsAttributesSizeAndDate) {
    write_file(c_ + "/RW.DAT", std::string(1234, 'x'));
    write_file(c_ + "/RO.DAT", "abc");
    ASSERT_EQ(::chmod((c_ + "/RO.DAT").c_str(), 0444), 0);
    make_host_dir(c_ + "/SUB");
    struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
    std::tm when{};
    when.tm_year = 1993 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 30;
    when.tm_hour = 14;
    when.tm_min = 7;
    when.tm_sec = 31;
    when.tm_isdst = -1;
    times[1].tv_sec = mktime(&when);
    ASSERT_EQ(::utimensat(AT_FDCWD, (c_ + "/RW.DAT").c_str(), times, 0), 0);

    dos::FindBlock block;
    ASSERT_EQ(dos_find_first("C:\\RW.DAT", 0, &block), 0);
    // Fields of the packed block are read by value.
    unsigned attribute = block.attribute, size = block.size, date = block.date, time = block.time;
    EXPECT_EQ(attribute, dos::ATTR_ARCHIVE);
    EXPECT_EQ(size, 1234u);
    EXPECT_EQ(date, ((1993u - 1980u) << 9) | (3u << 5) | 30u);
    EXPECT_EQ(time, (14u << 11) | (7u << 5) | (31u / 2));

    std::vector<Found> found = search("C:\\*.*", dos::ATTR_ALL);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, "RO.DAT");
    EXPECT_EQ(found[0].attribute, dos::ATTR_ARCHIVE | dos::ATTR_READ_ONLY);
    EXPECT_EQ(found[2].name, "SUB");
    EXPECT_EQ(found[2].attribute, dos::ATTR_DIRECTORY);
    EXPECT_EQ(found[2].size, 0u);
}

TEST_F(DrivesSearch, HidesOtherEntriesAndTheRootsOfOtherDrives) {
    write_file(c_ + "/FILE.DAT", "");
    ASSERT_EQ(::mkfifo((c_ + "/PIPE").c_str(), 0666), 0);
    ASSERT_EQ(::symlink("FILE.DAT", (c_ + "/LINK.DAT").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (c_ + "/DANGLE").c_str()), 0);
    make_host_dir(c_ + "/DDRIVE");
    make_host_dir(c_ + "/QV");
    test_platform_.map_drive_to('D', c_ + "/DDRIVE");
    ASSERT_EQ(::symlink((c_ + "/DDRIVE").c_str(), (c_ + "/TOD").c_str()), 0);
    ASSERT_NE(test_platform_.drives(), nullptr) << test_platform_.problem();

    EXPECT_EQ(names(search("C:\\*.*", dos::ATTR_ALL)), (Names{"FILE.DAT", "LINK.DAT", "QV"}));
    EXPECT_LT(dos_chdir("C:\\DDRIVE"), 0);
    EXPECT_LT(dos_chdir("C:\\TOD"), 0);
    EXPECT_LT(dos_open("C:\\PIPE", dos::OPEN_READ), 0);
    EXPECT_EQ(dos_chdir("C:\\QV"), 0);
}

TEST_F(DrivesSearch, SymbolicLinkLoopsEndTheSearch) {
    make_host_dir(c_ + "/A");
    ASSERT_EQ(::symlink("..", (c_ + "/A/UP").c_str()), 0);
    ASSERT_EQ(::symlink("SELF", (c_ + "/A/SELF").c_str()), 0);
    ASSERT_EQ(::symlink("LOOP2", (c_ + "/A/LOOP1").c_str()), 0);
    ASSERT_EQ(::symlink("LOOP1", (c_ + "/A/LOOP2").c_str()), 0);
    // A link back to a directory is a directory like any other; a loop of
    // links is no entry at all.
    EXPECT_EQ(names(search("C:\\A\\*.*", dos::ATTR_ALL)), (Names{".", "..", "UP"}));
    EXPECT_EQ(names(search("C:\\A\\UP\\A\\UP\\*.*", dos::ATTR_ALL)), (Names{".", "..", "A"}));
}

TEST_F(DrivesSearch, FailuresAndAbandonedSearches) {
    dos::FindBlock block;
    EXPECT_LT(dos_find_first("C:\\NOWHERE\\*.*", dos::ATTR_ALL, &block), 0);
    EXPECT_LT(dos_find_first("Q:\\*.*", dos::ATTR_ALL, &block), 0);
    EXPECT_LT(dos_find_first("C:\\*.XYZ", dos::ATTR_ALL, &block), 0);
    EXPECT_LT(dos_find_next(&block), 0);

    // Many searches left open do not disturb the newest ones.
    for (int i = 0; i < 10; ++i) write_file(c_ + "/F" + std::to_string(i) + ".DAT", "");
    dos::FindBlock left[100];
    for (dos::FindBlock& b : left) ASSERT_EQ(dos_find_first("C:\\*.DAT", 0, &b), 0);
    dos::FindBlock a, b;
    ASSERT_EQ(dos_find_first("C:\\F1*.DAT", 0, &a), 0);
    ASSERT_EQ(dos_find_first("C:\\*.DAT", 0, &b), 0);
    EXPECT_STREQ(a.name, "F1.DAT");
    EXPECT_NE(dos_find_next(&a), 0);
    int count = 1;
    while (dos_find_next(&b) == 0) ++count;
    EXPECT_EQ(count, 10);
    // A copy of a block goes on by itself, as the DOS block does.
    dos::FindBlock first, copy;
    ASSERT_EQ(dos_find_first("C:\\*.DAT", 0, &first), 0);
    ASSERT_EQ(dos_find_next(&first), 0);
    copy = first;
    ASSERT_EQ(dos_find_next(&first), 0);
    ASSERT_EQ(dos_find_next(&copy), 0);
    EXPECT_STREQ(first.name, copy.name);
    EXPECT_STREQ(first.name, "F2.DAT");
}

// The layer keeps 32 searches at hand; every search beyond them, started
// and walked in turns with the others, still finds all of its entries.
TEST_F(DrivesSearch, MoreSearchesThanSlotsInTurnsEachFindEveryEntry) {
    constexpr int DIRECTORIES = 45;
    std::vector<Names> wanted(DIRECTORIES);
    for (int d = 0; d < DIRECTORIES; ++d) {
        std::string dir = "D" + std::to_string(d);
        ASSERT_TRUE(make_host_dir(c_ + "/" + dir));
        for (int f = 0; f < 3 + d % 4; ++f) {
            std::string name = "F" + std::to_string(f) + ".TXT";
            write_file(c_ + "/" + dir + "/" + name, "x");
            wanted[d].push_back(name);
        }
        wanted[d].push_back("SUB");
        ASSERT_TRUE(make_host_dir(c_ + "/" + dir + "/SUB"));
    }
    test_platform_.drives()->drop_caches();
    for (unsigned mask :
         {unsigned{dos::ATTR_DIRECTORY}, dos::ATTR_DIRECTORY | dos::SEARCH_NAMES_ONLY}) {
        SCOPED_TRACE(mask);
        std::vector<dos::FindBlock> blocks(DIRECTORIES);
        std::vector<Names> seen(DIRECTORIES);
        std::vector<bool> going(DIRECTORIES, true);
        for (int d = 0; d < DIRECTORIES; ++d) {
            std::string spec = "C:\\D" + std::to_string(d) + "\\*.*";
            ASSERT_EQ(dos_find_first(spec.c_str(), mask, &blocks[d]), 0);
            seen[d].push_back(blocks[d].name);
        }
        for (bool any = true; any;) {
            any = false;
            for (int d = DIRECTORIES - 1; d >= 0; --d) {  // the oldest slots went first
                if (!going[d]) continue;
                int result = dos_find_next(&blocks[d]);
                going[d] = result == 0;
                if (result == 0) seen[d].push_back(blocks[d].name);
                if (result != 0) {
                    EXPECT_EQ(result, dos::ERR_NO_MORE_FILES);
                }
                any = any || going[d];
            }
        }
        for (int d = 0; d < DIRECTORIES; ++d) {
            Names expected{".", ".."};
            expected.insert(expected.end(), wanted[d].begin(), wanted[d].end());
            EXPECT_EQ(seen[d], expected) << "D" << d;
        }
    }
}

TEST_F(DrivesSearch, AClosedSearchFindsNothingMoreAndOthersGoOn) {
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT"}) write_file(c_ + "/" + name, "");
    dos::FindBlock closed, open;
    ASSERT_EQ(dos_find_first("C:\\*.DAT", 0, &closed), 0);
    ASSERT_EQ(dos_find_first("C:\\*.DAT", 0, &open), 0);
    dos_find_close(&closed);
    EXPECT_EQ(dos_find_next(&closed), dos::ERR_NO_MORE_FILES);
    ASSERT_EQ(dos_find_next(&open), 0);
    EXPECT_STREQ(open.name, "B.DAT");
    dos_find_close(&open);
    dos_find_close(&open);  // twice, or after the end: nothing happens
    dos::FindBlock failed;
    EXPECT_LT(dos_find_first("C:\\*.XYZ", 0, &failed), 0);
    dos_find_close(&failed);
}

TEST_F(DrivesSearch, ASearchFoundAgainGoesOnAtItsEntryAfterItsDirectoryWasReadAgain) {
    for (int i = 0; i < 6; ++i) write_file(c_ + "/F" + std::to_string(i) + ".DAT", "");
    dos::FindBlock block;
    ASSERT_EQ(dos_find_first("C:\\*.DAT", 0, &block), 0);
    ASSERT_EQ(dos_find_next(&block), 0);
    EXPECT_STREQ(block.name, "F1.DAT");
    // 40 later searches take every slot; the caches are dropped too.
    dos::FindBlock later[40];
    for (dos::FindBlock& b : later) ASSERT_EQ(dos_find_first("C:\\F5.DAT", 0, &b), 0);
    test_platform_.drives()->drop_caches();
    Names rest;
    while (dos_find_next(&block) == 0) rest.push_back(block.name);
    EXPECT_EQ(rest, (Names{"F2.DAT", "F3.DAT", "F4.DAT", "F5.DAT"}));
}

TEST_F(DrivesSearch, ASearchFoundAgainKeepsItsPattern) {
    // Only the pattern's names come when the search is built again.
    for (const char* name : {"A1.TXT", "A2.TXT", "B.TXT", "A3.DOC", "A4.TXT"})
        write_file(c_ + "/" + name, "");
    dos::FindBlock block;
    ASSERT_EQ(dos_find_first("C:\\A?.TXT", 0, &block), 0);
    EXPECT_STREQ(block.name, "A1.TXT");
    dos::FindBlock later[40];
    for (dos::FindBlock& b : later) ASSERT_EQ(dos_find_first("C:\\*.DOC", 0, &b), 0);
    Names rest;
    while (dos_find_next(&block) == 0) rest.push_back(block.name);
    EXPECT_EQ(rest, (Names{"A2.TXT", "A4.TXT"}));
}

TEST_F(DrivesSearch, ASearchReadsItsDirectoryOnceAndOpensUseThatListing) {
    for (int i = 0; i < 300; ++i) write_file(c_ + "/N" + std::to_string(i) + ".DAT", "x");
    long before = test_platform_.drive_hooks.listing_reads;
    int opened = 0;
    dos::FindBlock block;
    for (int r = dos_find_first("C:\\*.DAT", 0, &block); r == 0; r = dos_find_next(&block)) {
        int handle = dos_open(block.name, dos::OPEN_READ);
        if (handle >= 0) {
            ++opened;
            dos_close(handle);
        }
    }
    EXPECT_EQ(opened, 300);
    EXPECT_EQ(test_platform_.drive_hooks.listing_reads - before, 1);
}

}  // namespace

TEST_F(DrivesSearch, ANamesOnlySearchGivesTheSameEntriesAndKindsWithoutDetails) {
    write_file(c_ + "/QV/B.DAT", std::string(77, 'b'));
    write_file(c_ + "/QV/a.dat", "a");
    make_host_dir(c_ + "/QV/LIBRARY");
    ASSERT_EQ(::symlink("B.DAT", (c_ + "/QV/LINK.DAT").c_str()), 0);
    ASSERT_EQ(::mkfifo((c_ + "/QV/PIPE").c_str(), 0666), 0);

    for (const char* spec : {"C:\\QV\\*.*", "C:\\QV\\L*", "C:\\QV\\*.DAT"}) {
        for (unsigned mask : {0u, unsigned(dos::ATTR_DIRECTORY), unsigned(dos::ATTR_ALL)}) {
            std::vector<Found> full = search(spec, mask);
            std::vector<Found> quick = search(spec, mask | dos::SEARCH_NAMES_ONLY);
            ASSERT_EQ(names(quick), names(full)) << spec << " mask " << mask;
            for (size_t i = 0; i < quick.size(); ++i) {
                EXPECT_EQ(quick[i].attribute & dos::ATTR_DIRECTORY,
                          full[i].attribute & dos::ATTR_DIRECTORY)
                    << quick[i].name;
                EXPECT_EQ(quick[i].size, 0u) << quick[i].name;
            }
        }
    }
    // A link to a directory is no directory to a names-only search (see
    // the next test); every other entry is the same kind in both.
    ASSERT_EQ(::symlink("LIBRARY", (c_ + "/QV/LINKDIR").c_str()), 0);
    EXPECT_EQ(names(search("C:\\QV\\*.*", dos::ATTR_ALL | dos::SEARCH_NAMES_ONLY)),
              (Names{".", "..", "A.DAT", "B.DAT", "LIBRARY", "LINK.DAT", "LINKDIR"}));
}

TEST_F(DrivesSearch, ANamesOnlySearchTakesALinkToADirectoryForADirectoryToo) {
    make_host_dir(c_ + "/QV/LIBRARY");
    write_file(c_ + "/QV/LIBRARY/CAT.LIB", "c");
    ASSERT_EQ(::symlink("LIBRARY", (c_ + "/QV/LINKDIR").c_str()), 0);
    ASSERT_EQ(::symlink(".", (c_ + "/QV/LOOP").c_str()), 0);
    test_platform_.drives()->drop_caches();
    struct Case {
        unsigned mask;
        unsigned char linkdir_attribute;  // of LINKDIR and LOOP
        bool listed;
    };
    const Case cases[] = {
        {dos::ATTR_ALL, dos::ATTR_DIRECTORY, true},
        {dos::ATTR_ALL | dos::SEARCH_NAMES_ONLY, dos::ATTR_DIRECTORY, true},
        {dos::SEARCH_NAMES_ONLY, 0, false},
        {0, 0, false},
    };
    for (const Case& one : cases) {
        std::vector<Found> found = search("C:\\QV\\L*", one.mask);
        SCOPED_TRACE(one.mask);
        std::vector<std::string> listed = names(found);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), "LINKDIR"), one.listed ? 1 : 0);
        for (const Found& f : found) {
            if (f.name == "LIBRARY") {
                EXPECT_EQ(f.attribute & dos::ATTR_DIRECTORY, dos::ATTR_DIRECTORY);
            } else if (f.name == "LINKDIR" || f.name == "LOOP") {
                EXPECT_EQ(f.attribute & (dos::ATTR_DIRECTORY | dos::ATTR_ARCHIVE),
                          one.linkdir_attribute)
                    << f.name;
            }
        }
    }
    // Every other use still follows the link.
    EXPECT_EQ(dos_chdir("C:\\QV\\LINKDIR"), 0);
    EXPECT_EQ(names(search("C:\\QV\\LOOP\\LINKDIR\\*.LIB", 0)), (Names{"CAT.LIB"}));
}
namespace {

// Sets a directory's change mark well in the past: a listing read of it
// afterwards is known to be true until the mark changes.
void settle(const std::string& directory) {
    struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, directory.c_str(), past, 0), 0);
}

TEST_F(DrivesSearch, NamesOnlySearchesReuseAListingKnownToBeTrueAndSeeChangesBehindTheLayer) {
    const unsigned names_only = dos::ATTR_ALL | dos::SEARCH_NAMES_ONLY;
    for (const char* name : {"A.DAT", "B.DAT"}) write_file(c_ + "/" + name, "x");
    settle(c_);
    EXPECT_EQ(names(search("C:\\*.DAT", names_only)), (Names{"A.DAT", "B.DAT"}));
    long reads = test_platform_.drive_hooks.listing_reads;
    EXPECT_EQ(names(search("C:\\*.DAT", names_only)), (Names{"A.DAT", "B.DAT"}));
    EXPECT_EQ(names(search("C:\\B*", names_only)), (Names{"B.DAT"}));
    EXPECT_EQ(test_platform_.drive_hooks.listing_reads - reads, 0);
    // Changes through the layer keep the listing true.
    int handle = dos_create("C:\\C.DAT");
    ASSERT_GE(handle, 0);
    dos_close(handle);
    EXPECT_EQ(names(search("C:\\*.DAT", names_only)), (Names{"A.DAT", "B.DAT", "C.DAT"}));
    // A change behind the layer moves the directory's mark: read again.
    settle(c_);
    EXPECT_EQ(names(search("C:\\*.DAT", names_only)), (Names{"A.DAT", "B.DAT", "C.DAT"}));
    ASSERT_TRUE(write_file_behind(c_ + "/D.DAT", "d"));
    ASSERT_EQ(::unlink((c_ + "/A.DAT").c_str()), 0);
    EXPECT_EQ(names(search("C:\\*.DAT", names_only)), (Names{"B.DAT", "C.DAT", "D.DAT"}));
    // A search that reports sizes and times reads the directory itself.
    reads = test_platform_.drive_hooks.listing_reads;
    EXPECT_EQ(names(search("C:\\*.DAT", dos::ATTR_ALL)), (Names{"B.DAT", "C.DAT", "D.DAT"}));
    EXPECT_EQ(test_platform_.drive_hooks.listing_reads - reads, 1);
}

TEST_F(DrivesSearch, FilesOfAListedDirectoryOpenAfterTheDirectoryIsReadAgainOrRenamed) {
    write_file(c_ + "/SUB/ONE.DAT", "one");
    write_file(c_ + "/SUB/TWO.DAT", "two");
    auto content = [](const char* path) {
        int handle = dos_open(path, dos::OPEN_READ);
        if (handle < 0) return std::string("<") + std::to_string(handle) + ">";
        char bytes[16] = {};
        long got = dos_read(handle, bytes, sizeof bytes - 1);
        dos_close(handle);
        return std::string(bytes, got > 0 ? static_cast<size_t>(got) : 0);
    };
    EXPECT_EQ(names(search("C:\\SUB\\*.DAT", 0)), (Names{"ONE.DAT", "TWO.DAT"}));
    EXPECT_EQ(content("C:\\SUB\\ONE.DAT"), "one");
    // The directory renamed through the layer, and another made at its name.
    ASSERT_EQ(dos_rename("C:\\SUB", "C:\\OLD"), 0);
    write_file(c_ + "/SUB/ONE.DAT", "new");
    EXPECT_EQ(names(search("C:\\SUB\\*.DAT", 0)), (Names{"ONE.DAT"}));
    EXPECT_EQ(content("C:\\SUB\\ONE.DAT"), "new");
    EXPECT_EQ(content("C:\\OLD\\TWO.DAT"), "two");
    // A file that went behind the layer is not found, and the listing learns it.
    ASSERT_EQ(::unlink((c_ + "/OLD/TWO.DAT").c_str()), 0);
    EXPECT_EQ(content("C:\\OLD\\TWO.DAT"), "<" + std::to_string(dos::ERR_FILE_NOT_FOUND) + ">");
}

}  // namespace
