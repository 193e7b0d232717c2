// --help and --version of both built programs, whatever the drive mapping,
// and the installer's refusal of any other argument before anything starts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/sample_distribution.h"
#include "tests/support/test_platform.h"

namespace fs = std::filesystem;

namespace {

struct Program {
    const char* name;
    const char* path;
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

const Program PROGRAMS[] = {{"dravelin", DRAVELIN_PATH},
                            {"quorvel-install", INSTALL_PATH},
                            {"quorvel-command", QUORVEL_COMMAND_PATH}};

class StandardOptions : public ::testing::TestWithParam<Program> {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("standard_options." + std::to_string(getpid()) + "." + std::to_string(counter_++));
        fs::remove_all(root_);
        fs::create_directories(root_ / "elsewhere");
        fs::create_directories(root_ / "here");
        fs::create_directories(root_ / "set" / "disk1");
        fs::create_directories(root_ / "set" / "disk2");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // A mapping that stops a run: the current directory lies on no mapped
    // drive while C: is mapped elsewhere; A: a changer of two disks (that
    // exist, so that the drive layer takes them).
    CapturedRun run(const std::vector<std::string>& args) {
        std::vector<std::string> env = {"DOS_DRIVE_C=" + (root_ / "elsewhere").string(),
                                        "DOS_DRIVE_A=" + (root_ / "set" / "disk1").string() + ":" +
                                            (root_ / "set" / "disk2").string(),
                                        "PATH=/usr/bin:/bin", "TERM=dumb"};
        return run_program_capture(GetParam().path, args, env, "", (root_ / "here").string());
    }

    fs::path root_;
    static int counter_;
};
int StandardOptions::counter_ = 0;

const char BUG_LINE[] =
    "Report bugs to: Quorvel tools maintainers <maintainers@quorvel-tools.invalid>\n";

TEST_P(StandardOptions, VersionIsTheProjectVersionWithCopyrightAndLicence) {
    CapturedRun result = run({"--version"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, std::string(GetParam().name) + " " + PROJECT_VERSION_TEXT +
                              "\n"
                              "Copyright (c) 2026 the Quorvel tools authors\n"
                              "License MIT: <https://opensource.org/license/mit/>.\n"
                              "This is free software: you are free to change and redistribute it.\n"
                              "There is NO WARRANTY, to the extent permitted by law.\n");
    EXPECT_EQ(result.err, "");
}

// An answer that standard output cannot take is a failure with its reason,
// never a silent status 1.
TEST_P(StandardOptions, AnAnswerThatCannotBeWrittenSaysWhy) {
    for (std::string option : {"--help", "--version"}) {
        CapturedRun result = run_program_capture(
            "/bin/sh", {"-c", "exec \"$0\" \"$1\" > /dev/full", GetParam().path, option},
            {"PATH=/usr/bin:/bin", "TERM=dumb"}, "", root_.string());
        EXPECT_EQ(result.status, 1) << option;
        EXPECT_EQ(result.err, std::string(GetParam().name) + ": " + option +
                                  ": standard output: No space left on device\n");
    }
}

TEST_P(StandardOptions, HelpNamesTheVariablesAndEndsWithTheMappingInForce) {
    CapturedRun result = run({"--help"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.rfind(std::string("Usage: ") + GetParam().name, 0), 0u) << result.out;
    // Every program takes the disks in any form: folders, images and
    // devices, patterns.
    for (const char* name : {"DOS_DRIVE_A", "DOS_DRIVE_Z", "':'", "floppy image or device",
                             "pattern", "'/srv/images/disk*.img'"})
        EXPECT_NE(result.out.find(name), std::string::npos) << name << "\n" << result.out;
    bool lister = std::string(GetParam().name) == "dravelin";
    bool installer = std::string(GetParam().name) == "quorvel-install";
    EXPECT_EQ(result.out.find("DOS_MOUSE      off, 0, no or false (any case): no mouse\n") !=
                  std::string::npos,
              lister || installer)
        << result.out;
    EXPECT_EQ(result.out.find("DBDIR") != std::string::npos, lister) << result.out;
    EXPECT_EQ(result.out.find("COMSPEC") != std::string::npos, installer) << result.out;
    // It fits an 80-column terminal.
    size_t start = 0;
    while (start < result.out.size()) {
        size_t end = result.out.find('\n', start);
        if (end == std::string::npos) end = result.out.size();
        EXPECT_LT(end - start, 80u) << result.out.substr(start, end - start);
        start = end + 1;
    }
    const std::string mapping =
        "Drive mapping in force (DOS_DRIVE_<letter> as set):\n"
        "  A:  changer with 2 disks\n"
        "      disk 1: " +
        (root_ / "set" / "disk1").string() +
        "\n"
        "      disk 2: " +
        (root_ / "set" / "disk2").string() +
        "\n"
        "  C:  " +
        (root_ / "elsewhere").string() + "\n\n" + BUG_LINE;
    ASSERT_GE(result.out.size(), mapping.size());
    EXPECT_EQ(result.out.substr(result.out.size() - mapping.size()), mapping);
}

TEST_P(StandardOptions, WithOtherWordsTheyAreNoStandardOption) {
    // Only as the first and only argument: otherwise the program's own
    // handling goes on, which here stops at the drive mapping.
    CapturedRun result = run({"DET", "--version"});
    EXPECT_EQ(result.out.find("1.0"), std::string::npos) << result.out;
    EXPECT_NE(result.status, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, StandardOptions, ::testing::ValuesIn(PROGRAMS),
                         [](const auto& test_info) {
                             std::string name = test_info.param.name;
                             return name == "dravelin"          ? std::string("dravelin")
                                    : name == "quorvel-install" ? std::string("installer")
                                                                : std::string("command");
                         });

// Every call with arguments that are not a lone --help or --version: a
// one-line usage, status 64, and no installation started even with a whole
// disk set in A: and the keys of a full run waiting.
TEST(InstallerArguments, AnyOtherArgumentIsAUsageErrorAndStartsNothing) {
    fs::path root = fs::temp_directory_path() / ("installer_arguments." + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "c");
    sample::DiskSet disks;
    std::string error;
    ASSERT_TRUE(sample::build_sample_distribution((root / "dist").string(),
                                                  {sample::Edition::DESIGN, 24}, &disks, &error))
        << error;
    std::vector<std::string> env = {"DOS_DRIVE_C=" + (root / "c").string(),
                                    "DOS_DRIVE_A=" + sample::changer_drive(disks, true),
                                    "PATH=/usr/bin:/bin"};
    const std::vector<std::vector<std::string>> calls = {
        {"x"}, {"-h"}, {"--help", "x"}, {"--version", "--help"}, {"A:"}, {""}, {"--HELP"}};
    for (const auto& args : calls) {
        CapturedRun result =
            run_program_capture(INSTALL_PATH, args, env, "1 1Y0   ", (root / "c").string(), 60);
        EXPECT_EQ(result.status, 64) << args[0];
        EXPECT_EQ(result.out, "") << args[0];
        EXPECT_EQ(result.err, "quorvel-install: takes no arguments: " + args[0] +
                                  ": usage: quorvel-install [--help | --version]\n");
        EXPECT_FALSE(fs::exists(root / "c" / "DESIGN")) << args[0];
        EXPECT_TRUE(fs::is_empty(root / "c")) << args[0];
    }
    // The same drives and keys without an argument do install: the refusal
    // above is the argument's doing.
    CapturedRun result =
        run_program_capture(INSTALL_PATH, {}, env, "1 1Y0   ", (root / "c").string(), 120);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(fs::exists(root / "c" / "DESIGN"));
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

}  // namespace

namespace {

// The sample tools answer --help with their usage and make no folder of
// that name; an option-like folder name is refused.
TEST(SampleToolsHelp, HelpShowsUsageAndMakesNoFolder) {
    fs::path dir = fs::temp_directory_path() / ("sample_tools_help." + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (std::string tool : {"make_sample_distribution", "make_sample_rundir"}) {
        std::string path = std::string(TEST_BINARY_DIR) + "/samples/" + tool;
        CapturedRun help = run_program_capture(path, {"--help"}, {}, "", dir.string());
        EXPECT_EQ(help.status, 0) << tool;
        EXPECT_EQ(help.out.rfind("usage: " + tool + " ", 0), 0u) << help.out;
        CapturedRun option = run_program_capture(path, {"-x", "design"}, {}, "", dir.string());
        EXPECT_EQ(option.status, 2) << tool;
        EXPECT_EQ(option.err.rfind("usage: " + tool + " ", 0), 0u) << option.err;
        EXPECT_TRUE(fs::is_empty(dir)) << tool;
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace
