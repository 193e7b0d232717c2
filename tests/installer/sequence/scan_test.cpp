// The walk of the target drive: the order of the questions, which
// directories qualify for each edition and kind, the answers and units, the
// mouse drivers, and the limits that make it end on any tree.
#include "installer/sequence/scan.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/installer/sequence/sequence_fixture.h"
#include "tests/support/path_refusing_dos.h"
#include "tests/support/program_exit.h"

namespace sequence_test {
namespace {

const char QUESTION[] = "Do you want to update the ";

class ScanTest : public SequenceTest {
  protected:
    std::string c() { return drive('C'); }
    int scan() {
        return run([&] { scan_hard_disk(&state()); });
    }
    // The directories asked about, in order.
    std::vector<std::string> asked() {
        std::vector<std::string> dirs;
        const std::string text = output();
        const std::string head = "\nDo you want to update the ";
        const std::string tail = " directory (Y/N)?";
        for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
            size_t start = at + head.size();
            size_t end = text.find(tail, start);
            if (end == std::string::npos) break;
            dirs.push_back(text.substr(start, end - start));
        }
        return dirs;
    }
};

TEST_F(ScanTest, DriveWithoutAKeyFileAsksNothing) {
    prepare_state(DIST_ALL, 8);
    write(c(), "DOS/COMMAND.COM", "x");
    write(c(), "WORK/ALL.TXT", "x");
    ASSERT_EQ(scan(), RETURNED);
    EXPECT_EQ(output().rfind("\nPlease wait..I'm checking out your hard disk..", 0), 0u);
    EXPECT_EQ(count(QUESTION), 0);
    EXPECT_EQ(state().update_count, 0);
    EXPECT_EQ(state().missing_kinds, 8);
    EXPECT_EQ(state().mouse_driver, 0);
}

TEST_F(ScanTest, QuestionsComeShallowDirectoriesFirst) {
    prepare_state(DIST_DESIGN, 24);
    write(c(), "AAA/DEEP/DESIGN.PAR", "x");
    write(c(), "AAA/DEEP/DEEPER/DESIGN.PAR", "x");
    write(c(), "ZZZ/DESIGN.PAR", "x");
    write(c(), "DESIGN.PAR", "x");
    keys("NNNN");
    ASSERT_EQ(scan(), RETURNED);
    EXPECT_EQ(asked(),
              (std::vector<std::string>{"", "\\ZZZ", "\\AAA\\DEEP", "\\AAA\\DEEP\\DEEPER"}));
    EXPECT_EQ(state().missing_kinds, 0);  // reduced whatever the answer
    EXPECT_EQ(state().update_count, 0);
}

TEST_F(ScanTest, AnswersAndUnitsFormTheUpdateList) {
    prepare_state(DIST_DESIGN, 24);
    write(c(), "ONE/DESIGN.PAR", "x");
    write(c(), "ONE/TWO/DESIGN.PAR", "x");
    write(c(), "ONE/TWO/THREE/DESIGN.PAR", "x");
    // \ONE: yes, metric; \ONE\TWO: no; \ONE\TWO\THREE: yes (lower case), inch.
    keys("Y1nyx0");
    ASSERT_EQ(scan(), RETURNED) << output();
    EXPECT_EQ(keys_left(), 0u);
    ASSERT_EQ(state().update_entries, 2);
    EXPECT_EQ(state().update_count, 2);
    EXPECT_STREQ(state().update_list[0].path, "\\ONE");
    EXPECT_EQ(state().update_list[0].unit_letter, 'M');
    EXPECT_STREQ(state().update_list[1].path, "\\ONE\\TWO\\THREE");
    EXPECT_EQ(state().update_list[1].unit_letter, 'E');
    EXPECT_STREQ(state().first_update_dir, "\\ONE");
    // The scan's wording of the unit question.
    EXPECT_EQ(count("Graphics have been supplied on this disk for\n"), 2);
}

struct QualifyCase {
    const char* title;
    DistributionEdition edition;
    uint16_t product_kind;
    const char* key_name;
    std::string key;
    int lsystem_value;  // -1: no LSYSTEM.DAT
    bool qualifies;
    uint16_t missing_after;
};

TEST_F(ScanTest, QualifyingRulesForEachEditionAndKind) {
    const QualifyCase cases[] = {
        {"frame key, frame set", DIST_ALL, 8, "ALL.PAR", kind_file(8), -1, true, 0},
        {"euro key, frame set", DIST_ALL, 8, "ALL.PAR", kind_file(16), -1, false, 8},
        {"both key, LSYSTEM frame, frame set", DIST_ALL, 8, "ALL.PAR", kind_file(24), 0, true, 0},
        {"both key, LSYSTEM euro, frame set", DIST_ALL, 8, "ALL.PAR", kind_file(24), 1, false, 8},
        {"both key, no LSYSTEM, euro set", DIST_QV, 16, "QVALL.PAR", kind_file(24), -1, false, 16},
        {"both key, LSYSTEM euro, euro set", DIST_QV, 16, "QVALL.PAR", kind_file(24), 7, true, 0},
        {"both key under a both set never", DIST_ALL, 24, "ALL.PAR", kind_file(24), 0, false, 24},
        {"frame key, both set", DIST_QV, 24, "QVALL.PAR", kind_file(8), -1, true, 16},
        {"check mismatch (65280)", DIST_ALL, 8, "ALL.PAR", kind_file(8, 8), -1, false, 8},
        {"kind 0 set", DIST_ALL, 0, "ALL.PAR", kind_file(8), -1, false, 0},
        {"other edition's key file", DIST_QV, 8, "ALL.PAR", kind_file(8), -1, false, 8},
        {"DESIGN takes any key file", DIST_DESIGN, 24, "DESIGN.PAR", "not a tagged file", -1, true,
         0},
    };
    for (const QualifyCase& one : cases) {
        SCOPED_TRACE(one.title);
        remove_host_tree(c());
        make_host_dir(c());
        write(c(), std::string("KITCHEN/") + one.key_name, one.key);
        if (one.lsystem_value >= 0)
            write(c(), "KITCHEN/LSYSTEM.DAT", lsystem(static_cast<uint16_t>(one.lsystem_value)));
        prepare_state(one.edition, one.product_kind);
        clear_output();
        keys("N");
        size_t before = keys_left();
        ASSERT_EQ(scan(), RETURNED) << output();
        EXPECT_EQ(asked(), one.qualifies ? std::vector<std::string>{"\\KITCHEN"}
                                         : std::vector<std::string>{});
        EXPECT_EQ(state().missing_kinds, one.missing_after);
        EXPECT_EQ(keys_left(), one.qualifies ? before - 1 : before);
    }
}

TEST_F(ScanTest, KeyFileInTheRootNamesTheEmptyPath) {
    prepare_state(DIST_ALL, 16);
    write(c(), "ALL.PAR", kind_file(16));
    keys("Y0");
    ASSERT_EQ(scan(), RETURNED);
    EXPECT_EQ(count("\nDo you want to update the  directory (Y/N)?"), 1);
    ASSERT_EQ(state().update_entries, 1);
    EXPECT_STREQ(state().update_list[0].path, "");
    EXPECT_EQ(state().update_list[0].unit_letter, 'E');
}

TEST_F(ScanTest, FirstFindOfEachMouseDriverInWalkOrder) {
    prepare_state(DIST_DESIGN, 24);
    write(c(), "MOUSE.COM", "x");
    write(c(), "DOS/MOUSE.COM", "x");
    write(c(), "DOS/OLD/MSMOUSE.COM", "x");
    write(c(), "UTIL/MSMOUSE.COM", "x");
    ASSERT_EQ(scan(), RETURNED);
    EXPECT_EQ(state().mouse_driver, 3);
    EXPECT_STREQ(state().mouse_com_path, "");
    EXPECT_STREQ(state().msmouse_com_path, "\\UTIL");
}

TEST_F(ScanTest, OnlyOneDriverFound) {
    prepare_state(DIST_DESIGN, 24);
    write(c(), "DOS/MSMOUSE.COM", "x");
    make_dir(c(), "MOUSE.COM");  // a directory of that name is no driver
    ASSERT_EQ(scan(), RETURNED);
    EXPECT_EQ(state().mouse_driver, 2);
    EXPECT_STREQ(state().msmouse_com_path, "\\DOS");
    EXPECT_STREQ(state().mouse_com_path, "");
}

TEST_F(ScanTest, DotEntriesAreNeverQueued) {
    // Were "." or ".." queued, the key file would be found again below them.
    prepare_state(DIST_DESIGN, 24);
    write(c(), "SUB/DESIGN.PAR", "x");
    write(c(), "SUB/INNER/README", "x");
    keys("NNNNNNNN");
    ASSERT_EQ(scan(), RETURNED);
    EXPECT_EQ(asked(), (std::vector<std::string>{"\\SUB"}));
}

TEST_F(ScanTest, QueueLimitBoundsTheWalk) {
    // 5,000 directories of 7 queue bytes each ("\Dnnnn" and the terminator),
    // each holding the key file. Past 31,900 bytes in use the root's listing
    // stops: the root (1 byte) and 4,558 directories are queued.
    prepare_state(DIST_DESIGN, 24);
    for (int i = 0; i < 5000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "D%04d/DESIGN.PAR", i);
        write(c(), name, "");
    }
    // The drive layer lists by name, so these come after the directories,
    // past the cut: neither is examined.
    write(c(), "DESIGN.PAR", "");
    write(c(), "MOUSE.COM", "");
    keys(std::string(5000, 'N'));
    ASSERT_EQ(scan(), RETURNED);
    EXPECT_EQ(count(QUESTION), 4558);
    EXPECT_EQ(count("\nDo you want to update the  directory"), 0);
    EXPECT_EQ(state().mouse_driver, 0);
}

TEST_F(ScanTest, PathsLongerThan79CharactersAreLeftOut) {
    prepare_state(DIST_DESIGN, 24);
    // Eight levels of "\AAAAAAAA" make a path of 72 characters; a ninth
    // would make 81.
    std::string path;
    for (int level = 0; level < 9; ++level) {
        path += "AAAAAAA" + std::to_string(level) + "/";
        write(c(), path + "DESIGN.PAR", "x");
    }
    keys(std::string(20, 'N'));
    ASSERT_EQ(scan(), RETURNED);
    std::vector<std::string> dirs = asked();
    ASSERT_EQ(dirs.size(), 8u);
    EXPECT_EQ(dirs.back().size(), 72u);
}

TEST_F(ScanTest, DirectoryLinkLoopEnds) {
    prepare_state(DIST_DESIGN, 24);
    write(c(), "LOOP/DESIGN.PAR", "x");
    std::filesystem::create_directory_symlink("..", c() + "/LOOP/BACK");
    keys(std::string(200, 'N'));
    ASSERT_EQ(scan(), RETURNED);
    // The loop is cut by the path length: "\LOOP\BACK\LOOP\BACK..." grows
    // by ten characters a turn.
    EXPECT_GE(count(QUESTION), 1);
    EXPECT_LE(count(QUESTION), 10);
}

TEST_F(ScanTest, UnreadableDirectoryIsSkipped) {
    // Unreadable by its rights (which do not bind the superuser), or by the
    // drive layer failing its search the way it does for such a directory.
    for (bool by_rights : {true, false}) {
        if (by_rights && geteuid() == 0) continue;
        SCOPED_TRACE(by_rights ? "rights taken away" : "search refused");
        prepare_state(DIST_DESIGN, 24);
        clear_output();
        write(c(), "LOCKED/DESIGN.PAR", "x");
        write(c(), "OPEN/DESIGN.PAR", "x");
        PathRefusingDos refusing(&drives());
        if (by_rights) {
            std::filesystem::permissions(c() + "/LOCKED", std::filesystem::perms::none);
        } else {
            refusing.refuse_search("\\LOCKED\\*.*");
            use_layer(&refusing);
        }
        keys("NN");
        int status = scan();
        use_layer(nullptr);
        std::filesystem::permissions(c() + "/LOCKED", std::filesystem::perms::owner_all);
        ASSERT_EQ(status, RETURNED);
        EXPECT_EQ(asked(), (std::vector<std::string>{"\\OPEN"}));
    }
}

TEST_F(ScanTest, ALinkToItsOwnDirectoryIsNoDirectoryToTheWalk) {
    prepare_state(DIST_DESIGN, 24);
    write(c(), "DESIGN.PAR", "x");
    write(c(), "QV/DESIGN.PAR", "x");
    std::filesystem::create_directory_symlink(".", c() + "/LOOP");
    std::filesystem::create_directory_symlink("QV", c() + "/QVLINK");
    keys(std::string(200, 'N'));
    ASSERT_EQ(scan(), RETURNED);
    // Each directory once, as a walk that does not follow links finds it.
    EXPECT_EQ(asked(), (std::vector<std::string>{"", "\\QV"}));
    EXPECT_EQ(keys_left(), 198u);
}

TEST_F(ScanTest, UnreadableDirectoryIsSkippedByAnUnprivilegedUser) {
    // As UnreadableDirectoryIsSkipped, in a child as nobody when the test
    // runs as the superuser.
    prepare_state(DIST_DESIGN, 24);
    write(c(), "LOCKED/DESIGN.PAR", "x");
    write(c(), "OPEN/DESIGN.PAR", "x");
    namespace fs = std::filesystem;
    for (fs::path at = c(); at != at.parent_path() && at != fs::temp_directory_path();
         at = at.parent_path())
        fs::permissions(at, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(c() + "/LOCKED", fs::perms::none);
    keys("NN");
    int status = exit_status_as_unprivileged([&] {
        bool held = scan() == RETURNED && asked() == std::vector<std::string>{"\\OPEN"};
        return held ? 0 : 1;
    });
    fs::permissions(c() + "/LOCKED", fs::perms::owner_all);
    EXPECT_EQ(status, 0) << "100: no unprivileged user";
}

}  // namespace
}  // namespace sequence_test
