// Host and DOS path texts: the deepest drive root that holds a host path,
// the full DOS text of a directory and how deep a directory may be.
#include "platform/core/dos_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/api/dos_api.h"

namespace {

struct RootCase {
    std::vector<std::string> roots;
    const char* path;
    int index;  // -1: no root holds it
    const char* rest;
};

TEST(DosPaths, DeepestRootTable) {
    const RootCase cases[] = {
        {{"/r/c", "/r/c/inner"}, "/r/c/inner/qv", 1, "qv"},
        {{"/r/c/inner", "/r/c"}, "/r/c/inner/qv", 0, "qv"},  // order does not matter
        {{"/r/c", "/r/d", "/r/d"}, "/r/d/x/y", 1, "x/y"},    // of equal roots the first
        {{"/r/c"}, "/r/c", 0, ""},                           // the root itself
        {{"/r/c"}, "/r/cd/x", -1, ""},                       // a longer name is not below
        {{"/r/cd", "/r/c"}, "/r/c/x", 1, "x"},
        {{"/", "/r"}, "/r/x", 1, "x"},
        {{"/"}, "/r/x", 0, "r/x"},  // the host's root holds all
        {{"/"}, "/", 0, ""},
        {{}, "/r", -1, ""},
    };
    for (const RootCase& c : cases) {
        std::string rest;
        EXPECT_EQ(dos::deepest_root(c.roots, c.path, &rest), c.index) << c.path;
        if (c.index >= 0) {
            EXPECT_EQ(rest, c.rest) << c.path;
        }
    }
}

TEST(DosPaths, DosPathTextTable) {
    struct TextCase {
        int drive;
        std::vector<std::string> names;
        const char* text;
    };
    const TextCase cases[] = {
        {2, {}, "C:\\"},
        {2, {"qv"}, "C:\\QV"},
        {2, {"Qv", "library"}, "C:\\QV\\LIBRARY"},
        {0, {"disk.1"}, "A:\\DISK.1"},
        {25, {"a", "b", "c"}, "Z:\\A\\B\\C"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(dos::dos_path_text(c.drive, c.names), c.text);
}

TEST(DosPaths, ADirectoryFitsWhileItsTextIsAtMost78Bytes) {
    std::vector<std::string> names(8, "ABCDEFGH");  // "C:\" and 8 x 8 letters, 7 backslashes
    ASSERT_EQ(dos::dos_path_text(2, names).size(), 74u);
    EXPECT_TRUE(dos::path_fits(names));
    EXPECT_TRUE(dos::path_fits({}));
    names.push_back("ABC");
    ASSERT_EQ(dos::dos_path_text(2, names).size(), 78u);
    EXPECT_TRUE(dos::path_fits(names));
    names.back() = "ABCD";
    EXPECT_FALSE(dos::path_fits(names));
}

TEST(DosPaths, NormalizeAndAbsolute) {
    EXPECT_EQ(dos::normalize("/a//b/./c/../d/"), "/a/b/d");
    EXPECT_EQ(dos::normalize("/.."), "/");
    EXPECT_EQ(dos::absolute("x/../y", "/base"), "/base/y");
    EXPECT_EQ(dos::absolute("/abs/./p", "/base"), "/abs/p");
    EXPECT_EQ(dos::join("/", "x"), "/x");
    EXPECT_EQ(dos::join("/a", "x"), "/a/x");
}

}  // namespace
