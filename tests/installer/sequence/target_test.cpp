// The target directory: default names, the space test, the plan screen and
// its choices, and a directory of another name.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "installer/sequence/target_directory.h"
#include "tests/installer/sequence/sequence_fixture.h"

namespace sequence_test {
namespace {

const std::string SORRY = "\n\nSorry I couldn't help you\n";
const std::string PROMPT =
    "\n\nPress the 'Y' key if this is acceptable: "
    "\nPress the 'N' key to install to a different directory: "
    "\nPress the <Esc> key to cancel: ?";
const std::string NAME_QUESTION =
    "\nPlease enter the new directory name to install to"
    "\nIt will also be used as the batch filename"
    "\nDirectory name? ";

class TargetTest : public SequenceTest {
  protected:
    void plan(DistributionEdition edition, uint16_t kind, uint16_t missing) {
        prepare_state(edition, kind);
        state().missing_kinds = missing;
        state().free_space = SPACE_REQUIRED;
    }
    void chosen(const char* path, char unit) {
        bool out_of_memory = false;
        ASSERT_EQ(add_update_entry(&state(), path, unit, &out_of_memory), 1);
        if (state().update_count++ == 0)
            std::snprintf(state().first_update_dir, sizeof state().first_update_dir, "%s", path);
    }
    int choose() {
        return run([&] { choose_target_directory(&state()); });
    }
};

TEST_F(TargetTest, DefaultNamesByEditionAndKind) {
    struct Case {
        DistributionEdition edition;
        uint16_t kind;
        const char* word;
        const char* target;
        const char* batch;
        bool nameless;
    };
    const Case cases[] = {
        {DIST_DESIGN, 24, "DESIGN", "\\DESIGN", "\\DESIGN.BAT", false},
        {DIST_ALL, 8, "FRAME", "\\FRAME", "\\FRAME.BAT", false},
        {DIST_ALL, 16, "EURO", "\\EURO", "\\EURO.BAT", false},
        {DIST_ALL, 24, "", "\\", "\\", true},
        {DIST_ALL, 0, "", "\\", "\\", true},
        {DIST_QV, 8, "FRAME", "\\QVFRAME", "\\QVFRAME.BAT", false},
        {DIST_QV, 16, "EURO", "\\QVEURO", "\\QVEURO.BAT", false},
        {DIST_QV, 24, "", "\\QV", "\\QV", true},
        {DIST_QV, 0, "", "\\QV", "\\QV", true},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(std::to_string(one.edition) + " " + std::to_string(one.kind));
        plan(one.edition, one.kind, one.kind);
        set_default_names(&state());
        EXPECT_STREQ(state().edition_word, one.word);
        EXPECT_STREQ(state().target_dir, one.target);
        EXPECT_STREQ(state().batch_name, one.batch);
        // A nameless default is never planned for creation.
        EXPECT_EQ(state().missing_kinds, one.nameless ? 0 : one.kind);
    }
}

TEST_F(TargetTest, SpaceTestIsSignedAgainstThreeMillion) {
    struct Case {
        int32_t free_space;
        int status;
    };
    const Case cases[] = {{3000000, RETURNED}, {2999999, 16}, {-4096, 16}, {0, 16}};
    for (const Case& one : cases) {
        SCOPED_TRACE(one.free_space);
        plan(DIST_DESIGN, 24, 24);
        state().free_space = one.free_space;
        clear_output();
        keys("Y");
        EXPECT_EQ(choose(), one.status);
        if (one.status == 16) {
            EXPECT_EQ(output(),
                      "\n\n\n INSUFFICIENT DISK SPACE\nPlease make more room and try again\n");
        }
    }
}

TEST_F(TargetTest, SpaceIsTestedForAnUpdateToo) {
    plan(DIST_DESIGN, 24, 0);
    chosen("\\DESIGN", 'E');
    state().free_space = 2999999;
    EXPECT_EQ(choose(), 16);
}

TEST_F(TargetTest, NewDesignDirectoryAcceptedWithY) {
    plan(DIST_DESIGN, 24, 24);
    keys("xy");
    ASSERT_EQ(choose(), RETURNED);
    EXPECT_EQ(output(),
              "This program will install Quorvel to drive C:\n\n"
              "A C:\\DESIGN\\ subdirectory will be created." +
                  PROMPT + "Y\n");
    EXPECT_STREQ(state().target_dir, "\\DESIGN");
    EXPECT_STREQ(state().batch_name, "\\DESIGN.BAT");
    EXPECT_EQ(state().missing_kinds, 24);
}

TEST_F(TargetTest, CountLineForOneAndForTwoDirectories) {
    plan(DIST_ALL, 8, 0);
    chosen("\\FRAME", 'E');
    keys("Y");
    ASSERT_EQ(choose(), RETURNED);
    EXPECT_EQ(output(),
              "This program will install Quorvel to drive C:\n\n"
              "1 existing FRAME Quorvel subdirectory will be updated.\n" +
                  PROMPT + "Y\n");

    plan(DIST_ALL, 8, 0);
    chosen("\\FRAME", 'E');
    chosen("\\OLD\\FRAME", 'M');
    clear_output();
    keys("Y");
    ASSERT_EQ(choose(), RETURNED);
    EXPECT_EQ(count("2 existing FRAME Quorvel subdirectories will be updated.\n"), 1);
    EXPECT_EQ(state().update_entries, 2);
}

TEST_F(TargetTest, EscCancelsWithFour) {
    plan(DIST_DESIGN, 24, 24);
    keys("q\x1b");
    EXPECT_EQ(choose(), 4);
    // Other keys are ignored without a word; Esc is not echoed.
    EXPECT_EQ(output(),
              "This program will install Quorvel to drive C:\n\n"
              "A C:\\DESIGN\\ subdirectory will be created." +
                  PROMPT + SORRY);
}

TEST_F(TargetTest, AnExtendedKeyNeverAnswersThePlanScreen) {
    plan(DIST_DESIGN, 24, 24);
    // The console's 0 and a scan code whose value is the letter Y: the whole
    // key is passed over, and the Esc that follows answers.
    keys(std::string("\0Y\x1b", 3));
    EXPECT_EQ(choose(), 4);
    EXPECT_EQ(output(),
              "This program will install Quorvel to drive C:\n\n"
              "A C:\\DESIGN\\ subdirectory will be created." +
                  PROMPT + SORRY);
}

TEST_F(TargetTest, NothingPlannedGoesStraightToTheNameQuestion) {
    // Every qualifying DESIGN directory was declined.
    plan(DIST_DESIGN, 24, 0);
    keys("KITCHEN\rY");
    ASSERT_EQ(choose(), RETURNED);
    EXPECT_EQ(output(),
              "This program will install Quorvel to drive C:\n\n" + NAME_QUESTION +
                  "KITCHEN\n\nAre you sure you want to create/update C:\\KITCHEN (Y/N)?Y\n");
    EXPECT_STREQ(state().target_dir, "\\KITCHEN");
    EXPECT_STREQ(state().batch_name, "\\KITCHEN.BAT");
    EXPECT_EQ(state().missing_kinds, 24);
}

TEST_F(TargetTest, NamelessDefaultInstallsIntoTheChosenDirectoriesAlone) {
    plan(DIST_QV, 24, 16);  // a frame installation was found and chosen
    chosen("\\QVFRAME", 'E');
    keys("Y");
    ASSERT_EQ(choose(), RETURNED);
    EXPECT_EQ(count("will be created"), 0);
    EXPECT_EQ(count("1 existing  Quorvel subdirectory will be updated.\n"), 1);
    EXPECT_EQ(state().missing_kinds, 0);
    EXPECT_EQ(state().update_entries, 1);
}

TEST_F(TargetTest, NamelessDefaultWithNothingFoundAsksForANameAtOnce) {
    plan(DIST_ALL, 24, 24);
    keys("SHOP\ry");
    ASSERT_EQ(choose(), RETURNED);
    EXPECT_EQ(count(PROMPT), 0);
    EXPECT_EQ(count(NAME_QUESTION), 1);
    EXPECT_STREQ(state().target_dir, "\\SHOP");
    EXPECT_STREQ(state().batch_name, "\\SHOP.BAT");
    EXPECT_EQ(state().missing_kinds, 24);
}

TEST_F(TargetTest, OtherDirectoryAfterUpdatesDropsThem) {
    plan(DIST_ALL, 8, 0);
    chosen("\\FRAME", 'E');
    state().mouse_port[0] = '1';
    keys("nNEW1\rY");
    ASSERT_EQ(choose(), RETURNED);
    EXPECT_EQ(count(PROMPT + "N\n" + NAME_QUESTION + "NEW1"), 1);
    EXPECT_EQ(state().update_entries, 0);
    EXPECT_EQ(state().update_count, 1);  // as the scan left it
    EXPECT_STREQ(state().first_update_dir, "\\FRAME");
    EXPECT_EQ(state().missing_kinds, 8);
    EXPECT_STREQ(state().target_dir, "\\NEW1");
}

TEST_F(TargetTest, EmptyNameOrNoConfirmationGivesUp) {
    for (const char* typed : {"N\r", "NABC\rn", "NABC\r\x1b", "NABC\r1"}) {
        SCOPED_TRACE(typed);
        plan(DIST_DESIGN, 24, 24);
        clear_output();
        keys(typed);
        EXPECT_EQ(choose(), 4);
        EXPECT_EQ(output().substr(output().size() - SORRY.size()), SORRY);
    }
}

TEST_F(TargetTest, NewNameBorrowsTheMouseLineOfTheDefaultBatchFile) {
    plan(DIST_ALL, 8, 8);
    chosen("\\FRAME", 'E');  // so the mouse set-up did not run
    write(drive('C'), "FRAME.BAT", "CD \\\r\nMSMOUSE.COM /2\r\nCD \\FRAME\r\nLT\r\nCD \\\r\n");
    keys("NSHOP\rY");
    ASSERT_EQ(choose(), RETURNED);
    EXPECT_EQ(state().mouse_driver, 2);
    EXPECT_STREQ(state().mouse_port, "2");
}

TEST_F(TargetTest, NewNameWithoutAnEarlierBatchFileTakesComOne) {
    plan(DIST_DESIGN, 24, 0);
    state().mouse_driver = 2;  // the scan found MSMOUSE.COM
    keys("SHOP\rY");
    ASSERT_EQ(choose(), RETURNED);
    EXPECT_EQ(state().mouse_driver, 1);
    EXPECT_STREQ(state().mouse_port, "1");
}

TEST_F(TargetTest, MouseAnswersOfThisRunAreKept) {
    plan(DIST_DESIGN, 24, 24);
    write(drive('C'), "DESIGN.BAT", "CD \\\r\nMSMOUSE.COM /2\r\n");
    state().mouse_driver = 1;
    state().mouse_port[0] = '3';
    keys("NSHOP\rY");
    ASSERT_EQ(choose(), RETURNED);
    EXPECT_EQ(state().mouse_driver, 1);
    EXPECT_STREQ(state().mouse_port, "3");
}

}  // namespace
}  // namespace sequence_test
