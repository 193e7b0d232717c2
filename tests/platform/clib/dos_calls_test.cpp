// The free functions over the platform handle: the host-path calls go to
// the drives' host side (and refuse when there is none), and the verify
// flag reads back what was set.
#include "platform/clib/dos_calls.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/api/platform.h"
#include "tests/support/dos_doubles.h"
#include "tests/support/test_platform.h"

namespace {

TEST(DosCalls, HostPathsGoToTheHostSideOfTheDrives) {
    TestPlatform platform;
    std::string c = platform.map_drive('C');
    ASSERT_NE(platform.drives(), nullptr) << platform.problem();
    write_file(c + "/Setup.bat", "x");
    char text[4096];
    ASSERT_EQ(dos_to_host("C:\\SETUP.BAT", text, sizeof text), 0);
    EXPECT_EQ(std::string(text), c + "/Setup.bat");
    ASSERT_EQ(host_to_dos((c + "/Setup.bat").c_str(), text, sizeof text), 0);
    EXPECT_STREQ(text, "C:\\SETUP.BAT");

    // The host side answers even while another layer stands in for the DOS
    // services.
    dos::RefusingDos refusing;
    platform.platform.dos = &refusing;
    ASSERT_EQ(dos_to_host("C:\\SETUP.BAT", text, sizeof text), 0);
    EXPECT_EQ(std::string(text), c + "/Setup.bat");
    EXPECT_EQ(refusing.refused_calls(), 0);
    platform.platform.dos = platform.drives();
}

TEST(DosCalls, WithoutAHostSideThePathCallsAreRefused) {
    dos::RefusingDos refusing;
    Platform bare;
    bare.dos = &refusing;
    ScopedPlatform scope(&bare);
    char text[16] = "unchanged";
    EXPECT_EQ(dos_to_host("C:\\X", text, sizeof text), dos::ERR_INVALID_FUNCTION);
    EXPECT_EQ(host_to_dos("/x", text, sizeof text), dos::ERR_INVALID_FUNCTION);
    EXPECT_STREQ(text, "unchanged");
    dos_drop_caches();  // nothing to forget
    EXPECT_EQ(refusing.refused_calls(), 0);
}

TEST(DosCalls, TheVerifyFlagReadsBackAsSet) {
    TestPlatform platform;
    platform.map_drive('C');
    ASSERT_NE(platform.drives(), nullptr) << platform.problem();
    EXPECT_FALSE(dos_verify());
    dos_set_verify(true);
    EXPECT_TRUE(dos_verify());
    dos_set_verify(false);
    EXPECT_FALSE(dos_verify());
}

}  // namespace
