// Names are exact on every disk: a name without a dot names the entry
// without an extension only (README never reaches README.TXT, \DESIGN never
// DESIGN.BAT), for every call that resolves a name (open, search, change of
// directory, remove, rename), on a folder and on a disk image. Patterns
// keep their two rules: the programs' ("LIBRARY*" matches any extension)
// and the command processor's (SEARCH_FCB: no dot, no extension).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clib/dos_calls.h"
#include "tests/support/fat_images.h"
#include "tests/support/test_platform.h"

namespace {

struct HostSet {
    const char* what;
    std::vector<const char*> files;
    std::vector<const char*> directories;
};

const HostSet SETS[] = {
    {"README.TXT alone", {"README.TXT", "DESIGN.BAT"}, {}},
    {"README beside README.TXT", {"README.TXT", "README", "DESIGN.BAT"}, {}},
    {"DESIGN beside DESIGN.BAT", {"README.TXT", "DESIGN.BAT"}, {"DESIGN"}},
};

std::string names_found(const std::string& spec, unsigned attributes) {
    std::string out;
    dos::FindBlock block;
    for (int r = dos_find_first(spec.c_str(), attributes, &block); r == 0;
         r = dos_find_next(&block))
        out += std::string(out.empty() ? "" : ",") + block.name;
    return out.empty() ? "-" : out;
}

// What each call that resolves a name makes of README and \DESIGN on the
// drive, one word each.
std::string resolutions(char drive) {
    std::string d = std::string(1, drive) + ":\\";
    std::string out;
    int handle = dos_open((d + "README").c_str(), dos::OPEN_READ);
    out += handle >= 0 ? "open" : "no-open";
    if (handle >= 0) dos_close(handle);
    handle = dos_open((d + "DESIGN").c_str(), dos::OPEN_READ);
    out += handle >= 0 ? " open" : " no-open";
    if (handle >= 0) dos_close(handle);
    out += " " + names_found(d + "README", dos::ATTR_ALL);
    out += " " + names_found(d + "DESIGN", dos::ATTR_ALL);
    out += " " + names_found(d + "README*", dos::ATTR_ALL);
    out += " " + names_found(d + "README*", dos::ATTR_ALL | dos::SEARCH_FCB);
    out += " " + names_found(d + "README.", dos::ATTR_ALL | dos::SEARCH_FCB);
    out += dos_chdir((d + "DESIGN").c_str()) == 0 ? " cd" : " no-cd";
    dos_chdir(d.c_str());
    return out;
}

// Per set: on a folder (listed in name order) and on an image (in the
// order the entries were put in).
struct Expected {
    const char* folder;
    const char* image;
};

const Expected EXPECTED[] = {
    {"no-open no-open - - README.TXT - - no-cd", "no-open no-open - - README.TXT - - no-cd"},
    {"open no-open README - README,README.TXT README README no-cd",
     "open no-open README - README.TXT,README README README no-cd"},
    {"no-open no-open - DESIGN README.TXT - - cd", "no-open no-open - DESIGN README.TXT - - cd"},
};

TEST(DrivesExactNames, FolderResolvesOnlyTheNameGiven) {
    for (size_t k = 0; k < std::size(SETS); ++k) {
        SCOPED_TRACE(SETS[k].what);
        TestPlatform p;
        std::string c = p.map_drive('C');
        for (const char* name : SETS[k].files) ASSERT_TRUE(write_file(c + "/" + name, name));
        for (const char* name : SETS[k].directories) ASSERT_TRUE(make_host_dir(c + "/" + name));
        ASSERT_NE(p.drives(), nullptr) << p.problem();
        EXPECT_EQ(resolutions('C'), EXPECTED[k].folder);
        // Changes by a name without a dot reach only that name.
        EXPECT_NE(dos_remove("C:\\DESIGN"), 0);
        int removed = dos_remove("C:\\README");
        EXPECT_EQ(removed == 0, k == 1) << removed;
        EXPECT_NE(dos_rename("C:\\README", "C:\\OTHER"), 0);
        EXPECT_TRUE(host_exists(c + "/README.TXT"));
        EXPECT_TRUE(host_exists(c + "/DESIGN.BAT"));
        EXPECT_FALSE(host_exists(c + "/OTHER"));
    }
}

TEST(DrivesExactNames, ImageResolvesOnlyTheNameGiven) {
    if (!missing_fat_tools().empty()) GTEST_SKIP() << missing_fat_tools();
    for (size_t k = 0; k < std::size(SETS); ++k) {
        SCOPED_TRACE(SETS[k].what);
        TestPlatform p;
        std::string source = p.root + "/source";
        ASSERT_TRUE(make_host_dir(source));
        std::string image = p.root + "/disk.img";
        ASSERT_TRUE(make_fat_image(image, 1440, 12, 0x12345678));
        // The entries go in in the order given: the image's own order.
        for (const char* name : SETS[k].files) {
            ASSERT_TRUE(write_file(source + "/" + name, name));
            ASSERT_TRUE(image_put(image, source + "/" + name, std::string("::") + name));
        }
        for (const char* name : SETS[k].directories)
            ASSERT_TRUE(image_mkdir(image, std::string("::") + name));
        p.map_drive_to('A', image);
        ASSERT_NE(p.drives(), nullptr) << p.problem();
        EXPECT_EQ(resolutions('A'), EXPECTED[k].image);
    }
}

}  // namespace
