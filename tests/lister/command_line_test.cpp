// The command line: usage texts, edition words and the CSV switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "tests/lister/lister_fixture.h"
#include "tests/support/tagged_writer.h"

namespace {

const char SHORT_USAGE[] =
    "Usage: DRAVELIN [model [csv]]\n"
    "'model' is DET or DETAIL or DES or DESIGN.\n"
    "default is to automatically detect.\n"
    "csv option to create a list suitable for importing\n"
    "  into databases or spreadsheets.\n";

const char LONG_USAGE[] =
    "Usage:\n"
    "DRAVELIN [option [switch]]\n"
    "Option choices:\n"
    "         DES or DESIGN to specify DESIGN version.\n"
    "         DET or DETAIL to specify DETAIL version.\n"
    "         ? to show this screen.\n"
    "\n"
    " switch:  Only valid for DESIGN or DETAIL specification.\n"
    "          Specifies alternate output format.\n"
    "          CSV = Comma-Separated values, for input into\n"
    "            another program. This is not implemented yet.\n"
    "\n"
    "Example: DRAVELIN DET CSV\n"
    "Just entering DRAVELIN enables autodetect mode, which first\n"
    "check to see if MANUFACT.DAT is in any LIBRARY subdirectory. If so\n"
    "then the DESIGN version is assumed.  If that fails, PMATRIAL.DAT\n"
    "is looked for in the current directory. If present, then the DETAIL\n"
    "version is assumed.\n"
    "\n"
    "The current directory is assumed to be the run directory, but\n"
    "environment variable DBDIR can be set to specify any directory.\n"
    "Output is always to DRAVELIN.TXT\n"
    "Otherwise, the program fails.\n";

const char BANNER_START[] = "DRAVELIN.EXE (v1.0 03-30-93)";
const char BANNER_LAST[] = "Type DRAVELIN ? for options/info.\n";
const char CLOSING[] =
    "\n\n\n\nThe file you just saw is DRAVELIN.TXT and is still in this directory.\n";

class CommandLineTest : public ListerTest {
  protected:
    void SetUp() override {
        ListerTest::SetUp();
        put("PMATRIAL.DAT", tagged::Writer().record(-60, "m").bytes());
        put("PDOAK.DAT", tagged::Writer().name_data("OAK", "Oak").bytes());
        // The first LIBRARY* entry has no MANUFACT.DAT: detection gives DETAIL.
        make_dir("LIBRARY");
        put("LIBRARY2/MANUFACT.DAT", tagged::Writer().record(-61, "m").bytes());
    }
};

TEST_F(CommandLineTest, WordsThatAreNoEditionPrintTheShortUsageOnly) {
    for (const char* word :
         {"DESIGNER", "DE", "!", "DETAILED12", "DETAILDETAIL", "X", "", "DET ", "CSV"}) {
        SCOPED_TRACE(word);
        console().clear_output();
        int clears = console().clear_count();
        EXPECT_EQ(run({word}), 0);
        EXPECT_EQ(console().output(), SHORT_USAGE);
        EXPECT_EQ(console().clear_count(), clears);  // the screen is not cleared
        EXPECT_FALSE(report_exists());
    }
}

TEST_F(CommandLineTest, QuestionMarkPrintsTheLongUsageOnAClearedScreen) {
    for (const char* word : {"?", "?x", "??", "?DETAIL"}) {
        SCOPED_TRACE(word);
        console().clear_output();
        int clears = console().clear_count();
        EXPECT_EQ(run({word, "CSV"}), 0);
        EXPECT_EQ(console().output(), LONG_USAGE);
        EXPECT_EQ(console().clear_count(), clears + 1);
        EXPECT_FALSE(report_exists());
    }
}

TEST_F(CommandLineTest, EditionWordsInAnyCase) {
    struct Case {
        const char* word;
        const char* edition_line;
    } cases[] = {
        {"DET", "DETAIL VERSION"},    {"det", "DETAIL VERSION"},    {"DeTaIl", "DETAIL VERSION"},
        {"detail", "DETAIL VERSION"}, {"DES", "DESIGN VERSION"},    {"des", "DESIGN VERSION"},
        {"Design", "DESIGN VERSION"}, {"DESIGN", "DESIGN VERSION"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        console().clear_output();
        EXPECT_EQ(run({c.word}), 0);
        std::string text = report();
        EXPECT_NE(text.find(std::string("\r\n") + c.edition_line + "\r\n"), std::string::npos);
        bool detail = c.edition_line[1] == 'E' && c.edition_line[2] == 'T';
        EXPECT_EQ(text.find("*** Door Styles ***") != std::string::npos, detail);
        EXPECT_EQ(console().output().rfind(BANNER_START, 0), 0u);
    }
}

TEST_F(CommandLineTest, SecondArgumentAnnouncesTheMissingCsvSwitch) {
    for (std::vector<std::string> args :
         {std::vector<std::string>{"DET", "CSV"}, {"det", "csv"}, {"DES", "anything", "third"}}) {
        SCOPED_TRACE(args[1]);
        console().clear_output();
        ASSERT_EQ(run(args), 0);
        const std::string& out = console().output();
        EXPECT_EQ(out.rfind(std::string("CSV switch not implemented yet.\n") + BANNER_START, 0),
                  0u);
        EXPECT_NE(report().find(" VERSION\r\n"), std::string::npos);
    }
}

// The viewer alone has the full screen (a terminal's alternate screen): it
// is entered after the banner, before the viewer's own clear, and left
// before the closing message's clear.
TEST_F(CommandLineTest, ViewerRunsOnTheFullScreenAndOnlyTheViewer) {
    int clears = console().clear_count();
    ASSERT_EQ(run({"DET"}), 0);
    const std::vector<std::string> expected = {
        "enter after " + std::to_string(clears) + " clears",
        "leave after " + std::to_string(clears + 1) + " clears"};
    EXPECT_EQ(console().full_screen_log(), expected);
    EXPECT_FALSE(console().in_full_screen());
    EXPECT_EQ(console().clear_count(), clears + 2);
    EXPECT_NE(console().output().rfind(CLOSING), std::string::npos);
    // Neither the usage nor a refused report reaches the full screen.
    for (const char* word : {"?", "X"}) {
        EXPECT_EQ(run({word}), 0);
        EXPECT_EQ(console().full_screen_log().size(), 2u) << word;
    }
}

TEST_F(CommandLineTest, RunWithoutArgumentsShowsBannerAndClosingMessage) {
    ASSERT_EQ(run({}), 0);
    const std::string& out = console().output();
    EXPECT_EQ(out.rfind(BANNER_START, 0), 0u);
    size_t banner_end = out.find(BANNER_LAST);
    ASSERT_NE(banner_end, std::string::npos);
    // Three banner lines, the last of them the hint.
    EXPECT_EQ(std::count(out.begin(), out.begin() + static_cast<long>(banner_end), '\n'), 2);
    size_t closing = out.rfind(CLOSING);
    ASSERT_NE(closing, std::string::npos);
    std::string after = out.substr(closing + sizeof CLOSING - 1);
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 1);  // the copyright line
    EXPECT_GT(after.size(), 1u);
    EXPECT_EQ(out.find("CSV switch"), std::string::npos);
    // Detection took DETAIL: the first LIBRARY* entry has no MANUFACT.DAT.
    EXPECT_NE(report().find("\r\nDETAIL VERSION\r\n"), std::string::npos);
}

}  // namespace
