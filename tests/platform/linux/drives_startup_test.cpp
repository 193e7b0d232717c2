// The drive mapping at start: which drive is current and where, and the
// problems that stop a program before anything else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/linux/host_drives.h"
#include "tests/support/test_platform.h"

namespace {

class DrivesStartup : public ::testing::Test {
  protected:
    std::unique_ptr<dos::HostDrives> start(const std::string& cwd) {
        problem_.clear();
        hooks_ = dos::DriveTestHooks{};
        dos::HostDrivesOptions options;
        options.test = &hooks_;
        std::map<std::string, std::string>* env = &env_;
        return dos::HostDrives::create(
            [env](const char* name) -> const char* {
                auto found = env->find(name);
                return found == env->end() ? nullptr : found->second.c_str();
            },
            cwd.c_str(), &problem_, options);
    }
    std::string dir(const std::string& relative) {
        std::string path = platform_.root + "/" + relative;
        make_host_dir(path);
        return path;
    }
    static std::string current(dos::DosApi* drives, int drive = -1) {
        char text[dos::PATH_TEXT_SIZE];
        if (drives->get_current_dir(drive, text, sizeof text) != 0) return "<error>";
        return text;
    }

    TestPlatform platform_;
    std::map<std::string, std::string> env_;
    std::string problem_;
    dos::DriveTestHooks hooks_;
};

TEST_F(DrivesStartup, TheDeepestRootHoldingTheHostDirectoryIsCurrent) {
    env_["DOS_DRIVE_C"] = dir("c");
    env_["DOS_DRIVE_E"] = dir("c/inner");
    env_["DOS_DRIVE_D"] = dir("c/inner");  // the same root: the first letter wins
    dir("c/inner/qv/library");
    auto drives = start(platform_.root + "/c/inner/qv/library");
    ASSERT_NE(drives, nullptr) << problem_;
    EXPECT_EQ(drives->get_current_drive(), 3);
    EXPECT_EQ(current(drives.get()), "D:\\QV\\LIBRARY");
    EXPECT_EQ(current(drives.get(), 2), "C:\\");  // every other drive at its root
    EXPECT_EQ(current(drives.get(), 4), "E:\\");

    drives = start(platform_.root + "/c");
    ASSERT_NE(drives, nullptr) << problem_;
    EXPECT_EQ(current(drives.get()), "C:\\");
}

TEST_F(DrivesStartup, WithNoSettingCIsTheHostDirectory) {
    std::string here = dir("some where/Run.Dir");  // no DOS names above C:
    auto drives = start(here);
    ASSERT_NE(drives, nullptr) << problem_;
    EXPECT_EQ(drives->get_current_drive(), 2);
    EXPECT_EQ(current(drives.get()), "C:\\");
    EXPECT_EQ(hooks_.drive_root[2], here);
    EXPECT_FALSE(drives->drive_exists(0));

    env_["DOS_DRIVE_A"] = dir("floppy");  // other drives do not change that
    drives = start(here);
    ASSERT_NE(drives, nullptr) << problem_;
    EXPECT_EQ(drives->get_current_drive(), 2);
    EXPECT_TRUE(drives->drive_exists(0));
}

TEST_F(DrivesStartup, ProblemsEndTheStartWithTheirLine) {
    struct Case {
        std::string c_value;
        std::string cwd;
        std::string mentions;
    };
    std::string c = dir("c");
    const Case cases[] = {
        {c, dir("elsewhere"), "DOS_DRIVE_C"},
        {c, dir("c/Not A Dos Name"), "Not A Dos Name"},
        {c, dir("c/ok/toolongname"), "toolongname"},
        {c, dir("c/" + std::string(10, 'd') + "/x"), std::string(10, 'd')},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cwd);
        env_["DOS_DRIVE_C"] = k.c_value;
        EXPECT_EQ(start(k.cwd), nullptr);
        EXPECT_NE(problem_.find(k.mentions), std::string::npos) << problem_;
        EXPECT_EQ(problem_.find('\n'), std::string::npos);
    }
    // Too deep for a DOS path of 79 characters.
    std::string deep = "c";
    for (int i = 0; i < 10; ++i) deep += "/DIRECTOR";
    env_["DOS_DRIVE_C"] = c;
    EXPECT_EQ(start(dir(deep)), nullptr);
    EXPECT_FALSE(problem_.empty());
}

TEST_F(DrivesStartup, DriveLettersAndRelativeSettings) {
    env_["DOS_DRIVE_C"] = dir("c");
    env_["DOS_DRIVE_D"] = "d";  // relative to the host directory
    dir("c/d");
    auto drives = start(platform_.root + "/c");
    ASSERT_NE(drives, nullptr) << problem_;
    EXPECT_EQ(hooks_.drive_root[3], platform_.root + "/c/d");
    // The current drive follows only mapped drives.
    drives->set_current_drive(3);
    EXPECT_EQ(drives->get_current_drive(), 3);
    drives->set_current_drive(7);
    drives->set_current_drive(-1);
    drives->set_current_drive(26);
    EXPECT_EQ(drives->get_current_drive(), 3);
    // D:'s root is hidden inside C:.
    EXPECT_LT(drives->change_dir("C:\\D"), 0);
    EXPECT_EQ(drives->change_dir("d:\\"), 0);
}

TEST_F(DrivesStartup, EachDriveKeepsItsOwnCurrentDirectory) {
    std::string c = platform_.map_drive('C');
    std::string d = platform_.map_drive('D');
    make_host_dir(c + "/QV/LIBRARY");
    make_host_dir(d + "/PROD");
    dos::DosApi* drives = platform_.drives();
    ASSERT_NE(drives, nullptr) << platform_.problem();
    ASSERT_EQ(drives->change_dir("C:\\QV"), 0);
    ASSERT_EQ(drives->change_dir("D:prod"), 0);  // another drive: current one stays
    EXPECT_EQ(drives->get_current_drive(), 2);
    EXPECT_EQ(current(drives), "C:\\QV");
    EXPECT_EQ(current(drives, 3), "D:\\PROD");
    ASSERT_EQ(drives->change_dir("library"), 0);
    EXPECT_EQ(current(drives), "C:\\QV\\LIBRARY");
    ASSERT_EQ(drives->change_dir(".."), 0);
    EXPECT_EQ(current(drives), "C:\\QV");
    EXPECT_LT(drives->change_dir("MISSING"), 0);
    EXPECT_LT(drives->change_dir("Q:\\"), 0);
    EXPECT_EQ(current(drives), "C:\\QV");
    char small[4];
    EXPECT_LT(drives->get_current_dir(-1, small, sizeof small), 0);
    EXPECT_LT(drives->get_current_dir(9, small, sizeof small), 0);
}

TEST_F(DrivesStartup, HostAndDosPathsTranslate) {
    std::string b = platform_.map_drive('B');
    std::string c = platform_.map_drive('C');
    write_file(c + "/QV/Install2.bat", "x");
    dos::HostPathsApi* drives = platform_.drives();
    ASSERT_NE(drives, nullptr) << platform_.problem();
    char text[4096];
    ASSERT_EQ(drives->dos_to_host("C:\\QV\\INSTALL2.BAT", text, sizeof text), 0);
    EXPECT_EQ(std::string(text), c + "/QV/Install2.bat");
    ASSERT_EQ(drives->dos_to_host("c:\\qv\\new.bat", text, sizeof text), 0);
    EXPECT_EQ(std::string(text), c + "/QV/new.bat");  // as given when absent
    ASSERT_EQ(drives->dos_to_host("C:\\QV", text, sizeof text), 0);
    EXPECT_EQ(std::string(text), c + "/QV");
    EXPECT_LT(drives->dos_to_host("C:\\NONE\\X", text, sizeof text), 0);
    EXPECT_LT(drives->dos_to_host("C:\\QV\\*.BAT", text, sizeof text), 0);
    EXPECT_LT(drives->dos_to_host("C:\\QV\\...", text, sizeof text), 0);

    ASSERT_EQ(drives->host_to_dos((b + "/install").c_str(), text, sizeof text), 0);
    EXPECT_STREQ(text, "B:\\INSTALL");
    ASSERT_EQ(drives->host_to_dos((c + "/QV/../QV/x.dat").c_str(), text, sizeof text), 0);
    EXPECT_STREQ(text, "C:\\QV\\X.DAT");
    EXPECT_LT(drives->host_to_dos("/usr/bin/install", text, sizeof text), 0);
    EXPECT_LT(drives->host_to_dos((c + "/a long name").c_str(), text, sizeof text), 0);
}

}  // namespace
