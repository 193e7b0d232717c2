// The installed tree and the Debian package: "cmake --install" of this build
// into a scratch prefix holds exactly the programs, their man pages and the
// user documentation, and the programs run from there (--help, --version, a
// sample installation listed by dravelin); cpack's package holds the same
// files under /usr and its programs run from an unpacked root.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/sample_distribution.h"
#include "tests/support/test_platform.h"

namespace fs = std::filesystem;

namespace {

// Every file of the tree, relative to the prefix.
const std::set<std::string> INSTALLED_FILES = {
    "bin/dravelin",
    "bin/quorvel-command",
    "bin/quorvel-install",
    "share/man/man1/dravelin.1",
    "share/man/man1/quorvel-command.1",
    "share/man/man1/quorvel-install.1",
    "share/doc/quorvel-tools/README.md",
    "share/doc/quorvel-tools/command.md",
    "share/doc/quorvel-tools/copyright",
    "share/doc/quorvel-tools/install_exit_statuses.md",
    "share/doc/quorvel-tools/installer.md",
    "share/doc/quorvel-tools/viewer_and_terminal.md",
};

std::string source_dir() {
    return fs::path(__FILE__).parent_path().parent_path().parent_path().string();
}

std::set<std::string> files_under(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root).string());
    return files;
}

// Runs a command with its output captured; the status, or -1.
CapturedRun run_tool(const std::string& exe, const std::vector<std::string>& args,
                     const std::string& cwd, int timeout = 300) {
    return run_program_capture(exe, args, {"PATH=/usr/bin:/bin:/usr/sbin:/sbin"}, "", cwd, timeout);
}

class InstalledTree : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("installed_tree." + std::to_string(getpid()) + "." +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Installs the sample DESIGN set into a scratch C: with the given
    // installer, then lists the product with the given dravelin.
    void install_and_list_sample(const std::string& bin) {
        sample::DiskSet disks;
        std::string error;
        ASSERT_TRUE(sample::build_sample_distribution(
            (root_ / "dist").string(), {sample::Edition::DESIGN, 24}, &disks, &error))
            << error;
        std::string c = (root_ / "c").string();
        fs::create_directories(c);
        std::vector<std::string> env = {"DOS_DRIVE_C=" + c,
                                        "DOS_DRIVE_A=" + sample::changer_drive(disks, true),
                                        "PATH=/usr/bin:/bin"};
        CapturedRun install =
            run_program_capture(bin + "/quorvel-install", {}, env, "1 1Y0   ", c, 120);
        ASSERT_EQ(install.status, 0) << install.out << install.err;
        ASSERT_TRUE(fs::exists(c + "/DESIGN.BAT"));
        env.push_back("DOS_MOUSE=off");
        CapturedRun list = run_program_capture(bin + "/dravelin", {}, env, "", c + "/DESIGN", 60);
        ASSERT_EQ(list.status, 0) << list.out << list.err;
        std::string report = read_file(c + "/DESIGN/DRAVELIN.TXT");
        EXPECT_NE(report.find("DESIGN VERSION"), std::string::npos) << report;
        EXPECT_NE(report.find("TABLE.APL"), std::string::npos) << report;
        EXPECT_NE(report.find("End of list."), std::string::npos) << report;
    }

    void expect_versions(const std::string& bin) {
        for (std::string name : {"dravelin", "quorvel-install", "quorvel-command"}) {
            CapturedRun version = run_tool(bin + "/" + name, {"--version"}, root_.string());
            EXPECT_EQ(version.status, 0);
            EXPECT_EQ(version.out, name + " " + PROJECT_VERSION_TEXT + "\n");
            CapturedRun help = run_tool(bin + "/" + name, {"--help"}, root_.string());
            EXPECT_EQ(help.status, 0);
            EXPECT_NE(help.out.find("Drive mapping in force"), std::string::npos) << help.out;
        }
    }

    fs::path root_;
};

TEST_F(InstalledTree, HoldsTheProgramsManPagesAndDocsOnlyAndRunsFromThere) {
    fs::path prefix = root_ / "prefix";
    CapturedRun result =
        run_tool(CMAKE_COMMAND_PATH, {"--install", TEST_BINARY_DIR, "--prefix", prefix.string()},
                 root_.string());
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(files_under(prefix), INSTALLED_FILES);
    EXPECT_EQ(read_file((prefix / "share/doc/quorvel-tools/copyright").string()),
              read_file(source_dir() + "/LICENSE"));
    for (std::string name : {"dravelin", "quorvel-install", "quorvel-command"}) {
        std::string page = read_file((prefix / "share/man/man1" / (name + ".1")).string());
        for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "DRIVES", "KEYS",
                                    "EXIT STATUS", "FILES", "EXAMPLES"})
            EXPECT_NE(page.find(std::string("\n.SH ") + section + "\n"), std::string::npos)
                << name << ": " << section;
        EXPECT_NE(page.find(std::string("quorvel-tools ") + PROJECT_VERSION_TEXT),
                  std::string::npos)
            << name;
    }
    expect_versions((prefix / "bin").string());
    install_and_list_sample((prefix / "bin").string());
}

bool have_tool(const char* name) {
    return run_tool("/bin/sh", {"-c", std::string("command -v ") + name}, "/").status == 0;
}

TEST_F(InstalledTree, DebianPackageHoldsTheSameFilesAndRunsFromAnUnpackedRoot) {
    if (!have_tool("dpkg-deb") || !have_tool("dpkg-shlibdeps"))
        GTEST_SKIP() << "dpkg-deb or dpkg-shlibdeps (dpkg-dev) is not installed";
    CapturedRun packed =
        run_tool(CPACK_COMMAND_PATH,
                 {"-G", "DEB", "--config", std::string(TEST_BINARY_DIR) + "/CPackConfig.cmake",
                  "-B", root_.string()},
                 root_.string());
    ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
    std::string deb;
    for (const auto& entry : fs::directory_iterator(root_))
        if (entry.path().extension() == ".deb") deb = entry.path().string();
    ASSERT_FALSE(deb.empty()) << packed.out;
    EXPECT_EQ(fs::path(deb).filename().string().rfind(
                  std::string("quorvel-tools_") + PROJECT_VERSION_TEXT + "_", 0),
              0u)
        << deb;

    CapturedRun fields =
        run_tool("/usr/bin/dpkg-deb", {"-f", deb, "Package", "Version", "Maintainer", "Depends"},
                 root_.string());
    ASSERT_EQ(fields.status, 0) << fields.err;
    EXPECT_NE(fields.out.find("Package: quorvel-tools\n"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find(std::string("Version: ") + PROJECT_VERSION_TEXT + "\n"),
              std::string::npos)
        << fields.out;
    EXPECT_NE(fields.out.find("Maintainer: Quorvel tools maintainers "
                              "<maintainers@quorvel-tools.invalid>\n"),
              std::string::npos)
        << fields.out;
    EXPECT_NE(fields.out.find("Depends: "), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("libc6"), std::string::npos) << fields.out;

    fs::path unpacked = root_ / "root";
    CapturedRun extracted =
        run_tool("/usr/bin/dpkg-deb", {"-x", deb, unpacked.string()}, root_.string());
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    std::set<std::string> expected;
    for (const std::string& file : INSTALLED_FILES) expected.insert("usr/" + file);
    EXPECT_EQ(files_under(unpacked), expected);
    expect_versions((unpacked / "usr/bin").string());
    install_and_list_sample((unpacked / "usr/bin").string());
}

}  // namespace
