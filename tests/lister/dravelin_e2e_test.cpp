// The built DRAVELIN run in temporary directories mapped as drives, with
// its keys piped in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/sample_rundir.h"
#include "tests/support/tagged_writer.h"
#include "tests/support/test_platform.h"

namespace {

const char SHORT_USAGE[] =
    "Usage: DRAVELIN [model [csv]]\n"
    "'model' is DET or DETAIL or DES or DESIGN.\n"
    "default is to automatically detect.\n"
    "csv option to create a list suitable for importing\n"
    "  into databases or spreadsheets.\n";
const char LONG_USAGE_END[] =
    "Output is always to DRAVELIN.TXT\n"
    "Otherwise, the program fails.\n";
const char CLOSING[] = "The file you just saw is DRAVELIN.TXT and is still in this directory.\n";

class DravelinRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = make_temp_dir("dravelin_e2e");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { remove_host_tree(dir_); }

    // Runs DRAVELIN in the directory, mapped as C:, with exactly this
    // environment; as_nobody runs it through setpriv as an ordinary user.
    CapturedRun run(const std::vector<std::string>& args, const std::string& keys = "",
                    const std::vector<std::string>& more_env = {}, bool as_nobody = false) {
        std::vector<std::string> env{"DOS_DRIVE_C=" + dir_, "DOS_MOUSE=off", "TERM=dumb",
                                     "PATH=/usr/bin:/bin"};
        env.insert(env.end(), more_env.begin(), more_env.end());
        if (!as_nobody) return run_program_capture(DRAVELIN_PATH, args, env, keys, dir_);
        std::vector<std::string> words{"--reuid=65534", "--regid=65534", "--clear-groups",
                                       DRAVELIN_PATH};
        words.insert(words.end(), args.begin(), args.end());
        return run_program_capture("/usr/bin/setpriv", words, env, keys, dir_);
    }

    std::string report() { return read_file(dir_ + "/DRAVELIN.TXT"); }
    bool report_exists() { return host_exists(dir_ + "/DRAVELIN.TXT"); }

    std::string dir_;
};

TEST_F(DravelinRun, SampleRunDirectoryOfBothEditions) {
    ASSERT_TRUE(sample::build_sample_rundir(dir_, sample::Edition::Both));
    for (const char* word : {"DET", ""}) {
        SCOPED_TRACE(word);
        CapturedRun r = run(word[0] ? std::vector<std::string>{word} : std::vector<std::string>{});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string text = report();
        bool detail = word[0] != '\0';
        EXPECT_NE(text.find(detail ? "\r\nDETAIL VERSION\r\n" : "\r\nDESIGN VERSION\r\n"),
                  std::string::npos);
        EXPECT_EQ(text.find("*** Door Styles ***") != std::string::npos, detail);
        bool listed = text.find(
                          "PDOAK.DAT   : Oak raised panel                     (OAK     ) "
                          "\r\n") != std::string::npos;
        EXPECT_EQ(listed, detail);
        EXPECT_NE(text.find("   Path: LIBRARY2\\SINK\r\n"), std::string::npos);
        EXPECT_EQ(text.substr(text.size() - 14), "End of list.\r\n");
        // Every line end is CR LF.
        size_t bare_line_feeds = 0;
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++bare_line_feeds;
        EXPECT_EQ(bare_line_feeds, 0u);
        EXPECT_NE(r.out.find(CLOSING), std::string::npos);
        EXPECT_EQ(r.out.rfind("DRAVELIN.EXE (v1.0 03-30-93)", 0), 0u);
    }
}

TEST_F(DravelinRun, PlainRunWithoutAnyDriveSetting) {
    ASSERT_TRUE(sample::build_sample_rundir(dir_, sample::Edition::Detail));
    CapturedRun r =
        run_program_capture(DRAVELIN_PATH, {}, {"DOS_MOUSE=off", "TERM=dumb"}, "", dir_);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string text = report();
    EXPECT_NE(text.find("\r\nDETAIL VERSION\r\n"), std::string::npos);
    EXPECT_NE(text.find("PDMAPLE.DAT : Maple shaker, five-piece door        (MAPLE   ) \r\n"),
              std::string::npos);
}

TEST_F(DravelinRun, UsageTextsAndNoReport) {
    CapturedRun r = run({"DESIGNER"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, SHORT_USAGE);
    r = run({"?x"});
    EXPECT_EQ(r.status, 0);
    ASSERT_GE(r.out.size(), sizeof LONG_USAGE_END - 1);
    EXPECT_EQ(r.out.substr(r.out.size() - (sizeof LONG_USAGE_END - 1)), LONG_USAGE_END);
    EXPECT_NE(r.out.find("Usage:\nDRAVELIN [option [switch]]\n"), std::string::npos);
    EXPECT_FALSE(report_exists());
}

TEST_F(DravelinRun, EndOfInputClosesTheViewerAndAnErrorWaitsForAKey) {
    CapturedRun r = run({}, "", {"DBDIR=C:\\NOWHERE"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("An error occurred while trying to make the list.\nPress any key...\n"),
              std::string::npos);
    EXPECT_NE(r.out.find(CLOSING), std::string::npos);
    std::string text = report();
    EXPECT_EQ(text.substr(text.find("\r\n** = ")),
              "\r\n** = Filename/Short name mismatch.\r\nError!\r\n");
}

TEST_F(DravelinRun, PipedKeysAnswerTheWaitAndDriveTheViewer) {
    ASSERT_TRUE(sample::build_sample_rundir(dir_, sample::Edition::Design));
    // A key for the error wait, then Down, PgDn and End in the viewer, then Esc.
    CapturedRun r = run({"DET"}, "x\x1b[B\x1b[6~\x1b[F\x1b", {"DBDIR=D:\\PROD"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Press any key...\n"), std::string::npos);
    EXPECT_NE(r.out.find(CLOSING), std::string::npos);
    EXPECT_EQ(report().substr(report().size() - 8), "Error!\r\n");

    r = run({"DES"}, "\x1b[B\x1b[B\x1b");
    EXPECT_EQ(r.status, 0) << r.err;
    std::string text = report();
    EXPECT_NE(text.find("\r\nDESIGN VERSION\r\n\r\n\r\n*** APPLIANCES, 3D OBJECTS, and CABINET "
                        "HANDLES ***\r\n"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 14), "End of list.\r\n");
    EXPECT_NE(r.out.find(CLOSING), std::string::npos);
}

TEST_F(DravelinRun, ReportThatCannotBeCreatedEndsWithStatus255) {
    ASSERT_TRUE(sample::build_sample_rundir(dir_, sample::Edition::Detail));
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
    // root writes everywhere: there the program runs as an ordinary user.
    bool as_nobody = geteuid() == 0;
    if (as_nobody && access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "setpriv is needed as root";
    CapturedRun r = run({"DET"}, "", {}, as_nobody);
    EXPECT_EQ(r.status, 255) << r.err;
    const std::string message = "Unable to open DRAVELIN.TXT for output.";
    ASSERT_GE(r.out.size(), message.size());
    EXPECT_EQ(r.out.substr(r.out.size() - message.size()), message);
    EXPECT_FALSE(report_exists());
}

}  // namespace
