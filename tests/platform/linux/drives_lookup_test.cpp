// Names on the host drives: lookup without regard to case, the entries the
// layer hides, and paths that never leave a drive.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/clib/dos_calls.h"
#include "tests/support/gtest/platform_test.h"

namespace {

class DrivesLookup : public DriveCTest {
  protected:
    bool present(const char* path) {
        int handle = dos_open(path, dos::OPEN_READ);
        if (handle < 0) return false;
        dos_close(handle);
        return true;
    }

    std::string content(const char* path) {
        int handle = dos_open(path, dos::OPEN_READ);
        if (handle < 0) {
            char error[16];
            std::snprintf(error, sizeof error, "<%d>", handle);
            return error;
        }
        char buffer[256];
        long got = dos_read(handle, buffer, sizeof buffer);
        dos_close(handle);
        return got < 0 ? "<read>" : std::string(buffer, static_cast<size_t>(got));
    }
};

TEST_F(DrivesLookup, FindsHostNamesInAnyCase) {
    write_file(c_ + "/qv/Library/Manufact.dat", "m");
    EXPECT_EQ(content("C:\\QV\\LIBRARY\\MANUFACT.DAT"), "m");
    EXPECT_EQ(content("c:/qv/library/manufact.dat"), "m");
    EXPECT_EQ(content("\\Qv\\lIbRaRy\\MaNuFaCt.DaT"), "m");
    EXPECT_FALSE(present("C:\\QV\\LIBRARY\\MANUFAC.DAT"));
}

TEST_F(DrivesLookup, NamesThatAreNoDosNamesAreInvisible) {
    write_file(c_ + "/longername.dat", "x");
    write_file(c_ + "/a.long", "x");
    write_file(c_ + "/two.dots.x", "x");
    write_file(c_ + "/sp ace.x", "x");
    write_file(c_ + "/ok~1.$$$", "ok");
    EXPECT_FALSE(present("LONGERNAME.DAT"));
    EXPECT_FALSE(present("LONGERNA.DAT"));  // no silent cutting to 8.3
    EXPECT_FALSE(present("A.LONG"));
    EXPECT_FALSE(present("TWO.DOTS.X"));
    EXPECT_FALSE(present("SP ACE.X"));
    EXPECT_EQ(content("OK~1.$$$"), "ok");
}

TEST_F(DrivesLookup, CaseDuplicatesShowAsTheFirstInByteOrder) {
    write_file(c_ + "/readme.txt", "lower");
    write_file(c_ + "/README.TXT", "upper");
    write_file(c_ + "/ReadMe.txt", "mixed");
    // "README.TXT" < "ReadMe.txt" < "readme.txt" in byte order.
    EXPECT_EQ(content("readme.txt"), "upper");
    dos::FindBlock block;
    ASSERT_EQ(dos_find_first("C:\\*.*", dos::ATTR_ALL, &block), 0);
    EXPECT_STREQ(block.name, "README.TXT");
    EXPECT_NE(dos_find_next(&block), 0);
}

TEST_F(DrivesLookup, DotDotStaysAtTheRootOfTheDrive) {
    std::string outside = test_platform_.root + "/SECRET.TXT";
    write_file(outside, "s");
    write_file(c_ + "/SECRET.TXT", "inside");
    EXPECT_EQ(content("C:\\..\\SECRET.TXT"), "inside");
    EXPECT_EQ(content("..\\..\\..\\SECRET.TXT"), "inside");
    ASSERT_EQ(dos_chdir("C:\\..\\.."), 0);
    char cwd[dos::PATH_TEXT_SIZE];
    ASSERT_EQ(dos_getcwd(cwd, sizeof cwd), 0);
    EXPECT_STREQ(cwd, "C:\\");
}

TEST_F(DrivesLookup, OpeningOrDeletingADirectoryFails) {
    ASSERT_EQ(dos_mkdir("C:\\QV"), 0);
    EXPECT_LT(dos_open("C:\\QV", dos::OPEN_READ), 0);
    EXPECT_LT(dos_remove("C:\\QV"), 0);
    struct stat st;
    EXPECT_EQ(::stat((c_ + "/QV").c_str(), &st), 0);
}

}  // namespace
