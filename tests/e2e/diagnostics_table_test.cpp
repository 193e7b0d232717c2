// The common set-up mistakes, tried on the built programs: each keeps its
// status and its console output, and says why on standard error in lines
// "program: what: host path: reason". Into a pipe the lines come at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/sample_distribution.h"
#include "tests/support/test_platform.h"

namespace fs = std::filesystem;

namespace {

// The answers of a whole design installation (as the other end-to-end tests give them).
const char FULL_RUN_KEYS[] = "1 1Y0     ";

// The scene of one mistake: a sample disk set in <root>/dist, an empty
// drive C: in <root>/c for the installer, and for the lister a C: in
// <root>/lc with the run directory QV.
struct Scene {
    std::string root;
    std::string dist;
    std::string c;
    std::string qv;
    sample::DiskSet disks;
    std::string disk(int number) const { return disks.disks[static_cast<size_t>(number - 1)]; }
};

enum class Console { EXACT, ENDS_WITH, SAME_AS_REFERENCE };

struct Attempt {
    bool installer = true;
    std::vector<std::string> env;
    std::string cwd;
    std::string keys;
    int status = 0;
    Console console = Console::EXACT;
    std::string out;  // EXACT / ENDS_WITH
    // SAME_AS_REFERENCE: the environment of the right set-up, or of the same
    // failure without the mistake's particular form (reference_fails).
    std::vector<std::string> reference;
    bool reference_fails = false;
    std::vector<std::string> errors;  // the lines on standard error; '*' matches any text
};

struct Mistake {
    const char* name;
    std::function<Attempt(const Scene&)> make;
};

void PrintTo(const Mistake& mistake, std::ostream* out) { *out << mistake.name; }

std::vector<std::string> base_env(const Scene& scene) {
    return {"PATH=/usr/bin:/bin", "DOS_DRIVE_C=" + scene.c};
}

// The lister's C: holds its run directory QV.
std::vector<std::string> lister_env(const Scene& scene) {
    return {"PATH=/usr/bin:/bin", "DOS_DRIVE_C=" + scene.root + "/lc"};
}

std::vector<std::string> with(std::vector<std::string> env, const std::string& entry) {
    env.push_back(entry);
    return env;
}

// A '*' in the pattern matches any run of characters.
bool matches(const std::string& pattern, const std::string& text) {
    size_t star = pattern.find('*');
    if (star == std::string::npos) return pattern == text;
    if (text.compare(0, star, pattern, 0, star) != 0) return false;
    std::string rest = pattern.substr(star + 1);
    for (size_t at = star; at <= text.size(); ++at)
        if (matches(rest, text.substr(at))) return true;
    return false;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

const std::string NOT_MAPPED = "quorvel-install: A:DISKLIST: A: is not mapped";

const Mistake MISTAKES[] = {
    {"DriveAUnset",
     [](const Scene& s) {
         Attempt run;
         run.env = base_env(s);
         run.status = 2;
         run.errors = {NOT_MAPPED + "; set DOS_DRIVE_A"};
         return run;
     }},
    {"DriveANamesAMissingFolder",
     [](const Scene& s) {
         Attempt run;
         run.env = with(base_env(s), "DOS_DRIVE_A=" + s.root + "/nowhere");
         run.status = 2;
         run.errors = {"quorvel-install: DOS_DRIVE_A: " + s.root +
                           "/nowhere: No such file or directory; A: is not mapped",
                       NOT_MAPPED + ": DOS_DRIVE_A was refused (see above)"};
         return run;
     }},
    {"DriveANamesAFile",
     [](const Scene& s) {
         Attempt run;
         run.env = with(base_env(s), "DOS_DRIVE_A=" + s.disk(1) + "/DISKLIST");
         run.status = 2;
         run.errors = {"quorvel-install: DOS_DRIVE_A: " + s.disk(1) +
                           "/DISKLIST: not a directory or disk image; A: is not mapped",
                       NOT_MAPPED + ": DOS_DRIVE_A was refused (see above)"};
         return run;
     }},
    {"DriveANamesTheFolderOfTheWholeSet",
     [](const Scene& s) {
         Attempt run;
         run.env = with(base_env(s), "DOS_DRIVE_A=" + s.dist);
         run.status = 2;
         run.errors = {
             "quorvel-install: A:DISKLIST (in A:\\): " + s.dist + "/DISKLIST: file not found",
             "quorvel-install: A:DISKLIST: " + s.dist +
                 ": the disks are in its sub-folders: DOS_DRIVE_A=" + s.disk(1) + ":" + s.disk(2) +
                 ":" + s.disk(3) + ":" + s.disk(4) + ":" + s.disks.mouse_disk};
         return run;
     }},
    {"DiskListEmpty",
     [](const Scene& s) {
         Attempt run;
         write_file(s.root + "/bad/DISKLIST", "");
         run.env = with(base_env(s), "DOS_DRIVE_A=" + s.root + "/bad");
         run.status = 2;
         run.errors = {"quorvel-install: A:DISKLIST: " + s.root + "/bad/DISKLIST: names no disk"};
         return run;
     }},
    {"DiskListNamesNoEdition",
     [](const Scene& s) {
         Attempt run;
         write_file(s.root + "/bad/DISKLIST", "OTHER.PAR\r\nGRAIN1.BIT\r\n");
         run.env = with(base_env(s), "DOS_DRIVE_A=" + s.root + "/bad");
         run.status = 2;
         run.errors = {"quorvel-install: A:DISKLIST: " + s.root +
                       "/bad/DISKLIST: its first line OTHER.PAR names no edition (DESIGN.PAR, "
                       "ALL.PAR or QVALL.PAR)"};
         return run;
     }},
    // Lines of a disk list reach standard error quoted: a terminal's title
    // sequence or an 8-bit CSI in a line can do nothing there.
    {"DiskListFirstLineHoldsControls",
     [](const Scene& s) {
         Attempt run;
         write_file(s.root + "/bad/DISKLIST",
                    "\033]2;PWNED\a\x9b"
                    "2J\r\nGRAIN1.BIT\r\n");
         run.env = with(base_env(s), "DOS_DRIVE_A=" + s.root + "/bad");
         run.status = 2;
         run.errors = {"quorvel-install: A:DISKLIST: " + s.root +
                       "/bad/DISKLIST: its first line \\033]2;PWNED\\007\\x9b2J names no "
                       "edition (DESIGN.PAR, ALL.PAR or QVALL.PAR)"};
         return run;
     }},
    {"DiskListKeyFileHoldsControls",
     [](const Scene& s) {
         Attempt run;
         std::string first = s.root + "/first";
         fs::copy(s.disk(1), first, fs::copy_options::recursive);
         write_file(first + "/DISKLIST", "DESIGN.PAR\r\n\033]2;PWNED\a\r\nGRAIN1.BIT\r\n");
         std::string disks =
             first + ":" + s.disk(2) + ":" + s.disk(3) + ":" + s.disk(4) + ":" + s.disks.mouse_disk;
         run.env = with(base_env(s), "DOS_DRIVE_A=" + disks);
         run.keys = FULL_RUN_KEYS;
         run.status = 1;
         run.console = Console::ENDS_WITH;
         run.out =
             "\nThe wrong disk is in Drive A:\n"
             "\nPlease place DISK #2 in drive A: and press the space bar ";
         run.errors = {"quorvel-install: DISK #2: key file A:\\033]2;PWNED\\007: " + first +
                           "/\\033]2;PWNED\\007: on no disk of A: (its disks: " + disks + ")",
                       "Keyboard input ended."};
         return run;
     }},
    // A DOS_DRIVE_C that names a missing folder leaves C: absent; the
    // current directory is not taken for the hard disk instead.
    {"DriveCNamesAMissingFolder",
     [](const Scene& s) {
         Attempt run;
         run.env = {"PATH=/usr/bin:/bin", "DOS_DRIVE_C=" + s.root + "/quorvle",
                    "DOS_DRIVE_A=" + sample::changer_drive(s.disks, true)};
         run.cwd = s.c;
         run.keys = FULL_RUN_KEYS;
         run.status = 1;
         run.errors = {"quorvel-install: DOS_DRIVE_C: " + s.root +
                           "/quorvle: No such file or directory; C: is not mapped",
                       "quorvel-install: current directory: " + s.c +
                           ": not taken for C:, since DOS_DRIVE_C is set but refused"};
         return run;
     }},
    {"MistypedVariable",
     [](const Scene& s) {
         Attempt run;
         run.env = with(base_env(s), "DOS_DRIVEA=" + s.disk(1));
         run.status = 2;
         run.errors = {
             "quorvel-install: DOS_DRIVEA: " + s.disk(1) +
                 ": no drive setting (DOS_DRIVE_ and one letter, as DOS_DRIVE_A); ignored",
             NOT_MAPPED + "; set DOS_DRIVE_A"};
         return run;
     }},
    {"LowerCaseLetterStillWorks",
     [](const Scene& s) {
         Attempt run;
         std::string set = sample::changer_drive(s.disks, true);
         run.env = with(base_env(s), "DOS_DRIVE_a=" + set);
         run.keys = FULL_RUN_KEYS;
         run.status = 0;
         run.console = Console::SAME_AS_REFERENCE;
         run.reference = with(base_env(s), "DOS_DRIVE_A=" + set);
         run.errors = {"quorvel-install: DOS_DRIVE_a: " + set +
                       ": taken for A:, but the usual name is DOS_DRIVE_A"};
         return run;
     }},
    {"ChangerListMissesADisk",
     [](const Scene& s) {
         Attempt run;
         std::string disks =
             s.disk(1) + ":" + s.disk(2) + ":" + s.disk(4) + ":" + s.disks.mouse_disk;
         run.env = with(base_env(s), "DOS_DRIVE_A=" + disks);
         run.keys = "1 1Y0  ";  // the keys end at the third disk's prompt
         run.status = 1;
         run.console = Console::ENDS_WITH;
         run.out =
             "\nPlease place DISK #3 in drive A: and press the space bar "
             "\nThe wrong disk is in Drive A:\n"
             "\nPlease place DISK #3 in drive A: and press the space bar ";
         std::string line = "quorvel-install: DISK #3: key file A:GRAIN1.BIT: " + s.disk(2) +
                            "/GRAIN1.BIT: on no disk of A: (its disks: " + disks + ")";
         run.errors = {line, "Keyboard input ended."};
         return run;
     }},
    {"NoMouseDiskette",
     [](const Scene& s) {
         // The commonest site mistake: the set without its mouse diskette, and
         // no driver on C:. The diskette is asked for twice; the line comes once.
         Attempt run;
         std::string disks = sample::changer_drive(s.disks, false);
         run.env = with(base_env(s), "DOS_DRIVE_A=" + disks);
         run.keys = FULL_RUN_KEYS;
         run.status = 8;
         run.console = Console::ENDS_WITH;
         run.out = "\nPlease find your Mouse driver disk before installing..";
         run.errors = {"quorvel-install: mouse driver: A:MOUSE.COM or A:MSMOUSE.COM: " + disks +
                       ": on no disk of A: and nowhere on C:; add the mouse driver diskette (a "
                       "folder holding MOUSE.COM) at the end of DOS_DRIVE_A"};
         return run;
     }},
    {"ChangerListEntryMissing",
     [](const Scene& s) {
         Attempt run;
         std::string set = sample::changer_drive(s.disks, true);
         run.env = with(base_env(s), "DOS_DRIVE_A=" + set + ":" + s.root + "/disk9");
         run.keys = FULL_RUN_KEYS;
         run.status = 0;
         run.console = Console::SAME_AS_REFERENCE;
         run.reference = with(base_env(s), "DOS_DRIVE_A=" + set);
         run.errors = {"quorvel-install: DOS_DRIVE_A: " + s.root +
                       "/disk9: No such file or directory; left out of the disks of A:"};
         return run;
     }},
    {"FileInTheTargetsPlace",
     [](const Scene& s) {
         Attempt run;
         write_file(s.c + "/DESIGN", "not a folder");
         run.env = with(base_env(s), "DOS_DRIVE_A=" + sample::changer_drive(s.disks, true));
         run.keys = FULL_RUN_KEYS;
         run.status = 10;
         run.console = Console::ENDS_WITH;
         run.out = " to \\DESIGN\n\aERROR! Unable to Create temporary file\n\n";
         run.errors = {"quorvel-install: cannot create the temporary file: " + s.c +
                       "/DESIGN/*: path not found"};
         return run;
     }},
    {"LaunchBatchCannotBeCreated",
     [](const Scene& s) {
         Attempt run;
         make_host_dir(s.c + "/DESIGN.BAT");
         run.env = with(base_env(s), "DOS_DRIVE_A=" + sample::changer_drive(s.disks, true));
         run.keys = FULL_RUN_KEYS;
         run.status = 14;
         run.console = Console::ENDS_WITH;
         run.out = "\nUnable to create \\DESIGN.BAT\n";
         run.errors = {"quorvel-install: cannot create the batch file: " + s.c +
                       "/DESIGN.BAT: access denied"};
         return run;
     }},
    {"DbdirIsAHostPath",
     [](const Scene& s) {
         Attempt run;
         run.installer = false;
         run.env = with(lister_env(s), "DBDIR=/home/site/catalogs");
         run.cwd = s.qv;
         run.status = 0;
         run.console = Console::SAME_AS_REFERENCE;
         run.reference = with(lister_env(s), "DBDIR=C:\\NOWHERE");
         run.reference_fails = true;
         run.errors = {
             "dravelin: DBDIR: /home/site/catalogs: a DOS path is wanted, such as "
             "C:\\QV (the mapped drives: C:)"};
         return run;
     }},
    {"DbdirIsTheHostPathOfAMappedFolder",
     [](const Scene& s) {
         Attempt run;
         run.installer = false;
         run.env = with(lister_env(s), "DBDIR=" + s.qv);
         run.cwd = s.qv;
         run.status = 0;
         run.console = Console::SAME_AS_REFERENCE;
         run.reference = with(lister_env(s), "DBDIR=C:\\NOWHERE");
         run.reference_fails = true;
         run.errors = {"dravelin: DBDIR: " + s.qv +
                       ": a DOS path is wanted, such as C:\\QV; this folder is C:\\QV here"};
         return run;
     }},
    // A DBDIR relative to its drive's current directory is entered once;
    // the edition's detection takes the same steps again from inside it,
    // which fails there, and that is no news for the user.
    {"DbdirRelativeToItsDrive",
     [](const Scene& s) {
         Attempt run;
         run.installer = false;
         run.env = with(lister_env(s), "DBDIR=C:QV");
         run.cwd = s.root + "/lc";
         run.status = 0;
         run.console = Console::SAME_AS_REFERENCE;
         run.reference = with(lister_env(s), "DBDIR=C:\\QV");
         run.errors = {};
         return run;
     }},
    {"DbdirCannotBeEntered",
     [](const Scene& s) {
         Attempt run;
         run.installer = false;
         run.env = with(lister_env(s), "DBDIR=C:\\NOWHERE");
         run.cwd = s.qv;
         run.status = 0;
         run.console = Console::ENDS_WITH;
         run.out = "DRAVELIN for Linux, Copyright (C) 2026 the Quorvel tools authors.\n";
         run.errors = {"dravelin: DBDIR: C:\\NOWHERE: cannot be entered: path not found"};
         return run;
     }},
    {"ReportCannotBeCreated",
     [](const Scene& s) {
         Attempt run;
         run.installer = false;
         make_host_dir(s.qv + "/DRAVELIN.TXT");
         run.env = lister_env(s);
         run.cwd = s.qv;
         run.status = 255;
         run.console = Console::ENDS_WITH;
         run.out = "Type DRAVELIN ? for options/info.\n\nUnable to open DRAVELIN.TXT for output.";
         run.errors = {"dravelin: DRAVELIN.TXT cannot be created: " + s.qv +
                       "/DRAVELIN.TXT: access denied"};
         return run;
     }},
    {"CurrentDirectoryOnNoMappedDrive",
     [](const Scene& s) {
         Attempt run;
         run.installer = false;
         run.env = lister_env(s);
         run.cwd = s.root;
         run.status = 1;
         run.errors = {"dravelin: current directory: " + s.root +
                       ": on no mapped drive, and DOS_DRIVE_C maps C: elsewhere"};
         return run;
     }},
};

class Diagnostics : public ::testing::TestWithParam<Mistake> {
  protected:
    void SetUp() override {
        scene_.root = (fs::temp_directory_path() /
                       ("diagnostics." + std::to_string(getpid()) + "." + std::to_string(count_++)))
                          .string();
        fs::remove_all(scene_.root);
        scene_.dist = scene_.root + "/dist";
        scene_.c = scene_.root + "/c";
        scene_.qv = scene_.root + "/lc/QV";
        ASSERT_TRUE(make_host_dir(scene_.c));
        std::string error;
        ASSERT_TRUE(sample::build_sample_distribution(scene_.dist, {sample::Edition::DESIGN, 24},
                                                      &scene_.disks, &error))
            << error;
        CapturedRun made =
            run_program_capture(std::string(TEST_BINARY_DIR) + "/samples/make_sample_rundir",
                                {scene_.qv, "design"}, {}, "", scene_.root);
        ASSERT_EQ(made.status, 0) << made.err;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(scene_.root, ignored);
    }

    CapturedRun start(const Attempt& run, const std::vector<std::string>& env) {
        return run_program_capture(run.installer ? INSTALL_PATH : DRAVELIN_PATH, {}, env, run.keys,
                                   run.cwd.empty() ? scene_.c : run.cwd, 120);
    }

    Scene scene_;
    static int count_;
};
int Diagnostics::count_ = 0;

TEST_P(Diagnostics, KeepTheStatusAndTheConsoleAndSayWhyOnStandardError) {
    Attempt run = GetParam().make(scene_);
    CapturedRun result = start(run, run.env);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, run.status) << result.out << result.err;

    switch (run.console) {
        case Console::EXACT:
            EXPECT_EQ(result.out, run.out);
            break;
        case Console::ENDS_WITH:
            ASSERT_GE(result.out.size(), run.out.size()) << result.out;
            EXPECT_EQ(result.out.substr(result.out.size() - run.out.size()), run.out) << result.out;
            break;
        case Console::SAME_AS_REFERENCE: {
            // The same run without the mistake, in a scene of its own: the
            // console shows exactly what it shows there.
            TearDown();
            SetUp();
            Attempt again = GetParam().make(scene_);
            CapturedRun reference = start(again, again.reference);
            EXPECT_EQ(reference.err.empty(), !again.reference_fails) << reference.err;
            EXPECT_EQ(reference.status, run.status);
            EXPECT_EQ(result.out, reference.out);
            break;
        }
    }
    EXPECT_EQ(result.out.find(run.installer ? "quorvel-install:" : "dravelin:"), std::string::npos)
        << "a diagnostic on the console";

    std::vector<std::string> lines = lines_of(result.err);
    // A prompt met again adds its line again; the table names each once.
    std::vector<std::string> distinct;
    for (const std::string& line : lines)
        if (distinct.empty() || distinct.back() != line) distinct.push_back(line);
    ASSERT_EQ(distinct.size(), run.errors.size()) << result.err;
    for (size_t i = 0; i < distinct.size(); ++i)
        EXPECT_TRUE(matches(run.errors[i], distinct[i]))
            << "line " << i << ":\n  " << distinct[i] << "\nwanted:\n  " << run.errors[i];
    EXPECT_TRUE(result.err.empty() || result.err.back() == '\n');
}

INSTANTIATE_TEST_SUITE_P(Mistakes, Diagnostics, ::testing::ValuesIn(MISTAKES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
