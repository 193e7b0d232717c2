// The installed tree and the Debian package: "cmake --install" of this build
// into a scratch prefix holds exactly the programs, their compressed man
// pages, the documentation laid out as in the source tree (so that the
// README's links hold), the changelogs, the copyright file and the lintian
// overrides, and the programs run from there (--help, --version, a sample
// installation listed by dravelin); cpack's package holds the same files
// under /usr and its programs run from an unpacked root.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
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
    "share/man/man1/dravelin.1.gz",
    "share/man/man1/quorvel-command.1.gz",
    "share/man/man1/quorvel-install.1.gz",
    "share/doc/quorvel-tools/LICENSE",
    "share/doc/quorvel-tools/README.md",
    "share/doc/quorvel-tools/changelog.Debian.gz",
    "share/doc/quorvel-tools/changelog.gz",
    "share/doc/quorvel-tools/copyright",
    "share/doc/quorvel-tools/docs/command.md",
    "share/doc/quorvel-tools/docs/install_exit_statuses.md",
    "share/doc/quorvel-tools/docs/installer.md",
    "share/doc/quorvel-tools/docs/viewer_and_terminal.md",
    "share/lintian/overrides/quorvel-tools",
};

const char* const PROGRAM_NAMES[] = {"dravelin", "quorvel-install", "quorvel-command"};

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

// The text of a gzip-compressed file; fails the test when it is not one.
std::string gunzipped(const std::string& path) {
    CapturedRun unpacked = run_tool("/bin/gzip", {"-dc", path}, "/");
    EXPECT_EQ(unpacked.status, 0) << path << ": " << unpacked.err;
    return unpacked.out;
}

// The relative links of a Markdown text, "[text](target)", without any
// "#anchor"; web addresses left out.
std::vector<std::string> relative_links(const std::string& text) {
    std::vector<std::string> links;
    std::regex link(R"(\]\(([^)#\s]+)(#[^)]*)?\))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), link);
         it != std::sregex_iterator(); ++it) {
        std::string target = (*it)[1];
        if (target.find("://") == std::string::npos && target.rfind("mailto:", 0) != 0)
            links.push_back(target);
    }
    return links;
}

// What every installed tree holds beside its file list: pages that name the
// documentation folder of this prefix (never a placeholder), changelogs in
// the Debian form, a machine-readable copyright file with the licence's
// text, and documentation whose relative links all resolve.
void expect_installed_documents(const fs::path& prefix, const std::string& installed_prefix) {
    const std::string doc = installed_prefix + "/share/doc/quorvel-tools";
    for (std::string name : PROGRAM_NAMES) {
        std::string page = gunzipped((prefix / "share/man/man1" / (name + ".1.gz")).string());
        EXPECT_NE(page.find("\n.I " + doc + "/"), std::string::npos) << name;
        for (const char* placeholder : {"PREFIX", "@INSTALLED_DOC_DIR@", "@QUORVEL"})
            EXPECT_EQ(page.find(placeholder), std::string::npos) << name << ": " << placeholder;
    }
    bool parser = run_tool("/bin/sh", {"-c", "command -v dpkg-parsechangelog"}, "/").status == 0;
    for (const auto& [file, version] :
         {std::pair<std::string, std::string>{"changelog.Debian.gz",
                                              std::string(PROJECT_VERSION_TEXT) + "-1"},
          {"changelog.gz", PROJECT_VERSION_TEXT}}) {
        std::string path = (prefix / "share/doc/quorvel-tools" / file).string();
        std::string text = gunzipped(path);
        EXPECT_EQ(text.rfind("quorvel-tools (" + version + ") ", 0), 0u) << file << "\n" << text;
        if (!parser) continue;
        std::string plain = path + ".txt";
        write_file(plain, text);
        CapturedRun parsed =
            run_tool("/usr/bin/dpkg-parsechangelog", {"-l", plain, "-S", "Version"}, "/");
        EXPECT_EQ(parsed.status, 0) << file << ": " << parsed.err;
        EXPECT_EQ(parsed.out, version + "\n") << file;
        fs::remove(plain);
    }
    std::string copyright = read_file((prefix / "share/doc/quorvel-tools/copyright").string());
    EXPECT_EQ(
        copyright.rfind(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
        0u)
        << copyright;
    EXPECT_NE(copyright.find("\nCopyright: 2026 the Quorvel tools authors\n"), std::string::npos)
        << copyright;
    EXPECT_NE(copyright.find("\nLicense: Expat\n Permission is hereby granted"), std::string::npos)
        << copyright;
    // The licence's last words, indented, close the file.
    EXPECT_NE(
        copyright.find(" OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS "
                       "IN THE\n SOFTWARE.\n"),
        std::string::npos)
        << copyright;
    EXPECT_EQ(read_file((prefix / "share/doc/quorvel-tools/LICENSE").string()),
              read_file(source_dir() + "/LICENSE"));
    int links = 0;
    for (const auto& entry : fs::recursive_directory_iterator(prefix / "share/doc/quorvel-tools")) {
        if (entry.path().extension() != ".md") continue;
        for (const std::string& target : relative_links(read_file(entry.path().string()))) {
            ++links;
            EXPECT_TRUE(fs::is_regular_file(entry.path().parent_path() / target))
                << entry.path() << " links " << target;
        }
    }
    EXPECT_GE(links, 5);  // the README's links to docs/ and LICENSE among them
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
        for (std::string name : PROGRAM_NAMES) {
            CapturedRun version = run_tool(bin + "/" + name, {"--version"}, root_.string());
            EXPECT_EQ(version.status, 0);
            EXPECT_EQ(version.out.rfind(name + " " + PROJECT_VERSION_TEXT + "\nCopyright (c) ", 0),
                      0u)
                << version.out;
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
    expect_installed_documents(prefix, prefix.string());
    for (std::string name : PROGRAM_NAMES) {
        std::string page = gunzipped((prefix / "share/man/man1" / (name + ".1.gz")).string());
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
                  std::string("quorvel-tools_") + PROJECT_VERSION_TEXT + "-1_", 0),
              0u)
        << deb;

    CapturedRun fields =
        run_tool("/usr/bin/dpkg-deb", {"-f", deb, "Package", "Version", "Maintainer", "Depends"},
                 root_.string());
    ASSERT_EQ(fields.status, 0) << fields.err;
    EXPECT_NE(fields.out.find("Package: quorvel-tools\n"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find(std::string("Version: ") + PROJECT_VERSION_TEXT + "-1\n"),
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
    expect_installed_documents(unpacked / "usr", "/usr");
    // The control file's description fits 80 columns, and the programs keep
    // no section that dh_strip would remove.
    CapturedRun description = run_tool("/usr/bin/dpkg-deb", {"-f", deb, "Description"}, "/");
    ASSERT_EQ(description.status, 0) << description.err;
    std::istringstream lines(description.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
    if (have_tool("readelf")) {
        for (std::string name : PROGRAM_NAMES) {
            CapturedRun sections =
                run_tool("/usr/bin/readelf", {"-S", (unpacked / "usr/bin" / name).string()}, "/");
            ASSERT_EQ(sections.status, 0) << sections.err;
            for (const char* section : {" .comment ", " .note ", " .symtab "})
                EXPECT_EQ(sections.out.find(section), std::string::npos) << name << section;
        }
    }
    expect_versions((unpacked / "usr/bin").string());
    install_and_list_sample((unpacked / "usr/bin").string());
}

}  // namespace
