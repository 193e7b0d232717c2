// DRAVELIN in a real pseudo-terminal: the report shown in the viewer,
// moved with keys, the mouse and the wheel, closed with Esc or the right
// button; the terminal is given back afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/cp437.h"
#include "tests/support/gtest/platform_test.h"
#include "tests/support/host_files.h"
#include "tests/support/pty_session.h"
#include "tests/support/tagged_writer.h"

namespace {

constexpr int DOOR_FILES = 45;

class ViewerOnPty : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = make_temp_dir("pty_viewer");
        ASSERT_FALSE(dir_.empty());
        put_host_file(
            dir_ + "/PMATRIAL.DAT",
            tagged::Writer().name_data_bare("MATERIAL", "Materials of the detail edition").bytes());
        for (int i = 1; i <= DOOR_FILES; ++i) {
            char number[8];
            std::snprintf(number, sizeof number, "%02d", i);
            put_host_file(
                dir_ + "/PD" + number + ".DAT",
                tagged::Writer()
                    .name_data_bare(std::string("PD") + number,
                                    std::string("Door style number ") + number + " in oak")
                    .bytes());
        }
    }
    void TearDown() override { remove_host_tree(dir_); }

    std::vector<std::string> environment(bool mouse_on,
                                         const std::string& locale = "C.UTF-8") const {
        std::vector<std::string> env = {"DOS_DRIVE_C=" + dir_, "TERM=xterm-256color",
                                        "LANG=" + locale,      "LC_ALL=" + locale,
                                        "HOME=" + dir_,        "PATH=/usr/bin:/bin"};
        if (!mouse_on) env.push_back("DOS_MOUSE=off");
        return env;
    }

    // The report's lines, each with its line end.
    void read_report() {
        lines_.clear();
        std::string all = read_file(dir_ + "/DRAVELIN.TXT");
        size_t start = 0;
        while (start < all.size()) {
            size_t end = all.find('\n', start);
            std::string line = all.substr(start, end == std::string::npos ? end : end + 1 - start);
            lines_.push_back(line);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }

    // Starts DRAVELIN and waits for the viewer; reads the report it shows.
    bool start_viewer(bool mouse_on = true) {
        if (!session.start(DRAVELIN_PATH, {}, environment(mouse_on), dir_)) return false;
        if (!session.wait_for_text("Use Arrows to move", 15000)) return false;
        read_report();
        return lines_.size() > 40;
    }

    // Report line k as the viewer shows it from column offset 0: control
    // bytes removed, 80 characters at most, without trailing blanks.
    std::string shown_line(size_t k, size_t offset = 0) const {
        if (k >= lines_.size()) return "";
        std::string cleaned;
        for (unsigned char byte : lines_[k])
            if (byte >= 0x20) cleaned.push_back(static_cast<char>(byte));
        if (cleaned.size() < offset) return "";
        std::string shown;
        for (unsigned char byte : cleaned.substr(offset, 80)) {
            char encoded[4];
            int length = cp437::utf8_encode(cp437::to_unicode(byte), encoded);
            shown.append(encoded, static_cast<size_t>(length));
        }
        shown.erase(shown.find_last_not_of(' ') + 1);
        return shown;
    }

    // Waits until the 20 text rows show the report from line top on, from
    // the column offset on.
    bool shows_from(size_t top, int timeout_ms = 5000, size_t offset = 0) {
        for (int waited = 0;; waited += 20) {
            bool all = true;
            for (int k = 0; k < 20 && all; ++k)
                all = session.screen().row_trimmed(k + 3) == shown_line(top + k, offset);
            if (all) return true;
            if (waited >= timeout_ms) return false;
            session.read_for(20, 20);
        }
    }

    void expect_closed_and_given_back() {
        ASSERT_TRUE(session.wait_for_text("The file you just saw is DRAVELIN.TXT", 5000))
            << session.screen().dump();
        EXPECT_EQ(session.wait_exit(5000), 0);
        struct termios now = session.modes();
        EXPECT_TRUE(ptytest::modes_are_cooked(now));
        EXPECT_EQ(now.c_lflag, session.initial_modes().c_lflag);
        EXPECT_EQ(now.c_iflag, session.initial_modes().c_iflag);
        EXPECT_FALSE(session.screen().mouse_reporting());
        struct stat info;
        EXPECT_NE(stat((dir_ + "/REVIEW.$$$").c_str(), &info), 0);
    }

    // Sends the pieces one by one, gap_ms apart (0: all in one write).
    void send_spaced(const std::vector<std::string>& pieces, int gap_ms) {
        if (gap_ms == 0) {
            std::string all;
            for (const std::string& piece : pieces) all += piece;
            session.send(all);
            return;
        }
        for (const std::string& piece : pieces) {
            session.send(piece);
            usleep(static_cast<useconds_t>(gap_ms) * 1000);
        }
    }

    // The viewer still shows its screen from line top on a while later.
    void expect_still_viewing(size_t top, const std::string& what) {
        session.read_for(250, 250);
        EXPECT_TRUE(session.running()) << what;
        EXPECT_TRUE(session.screen().shows("Use Arrows to move")) << what;
        EXPECT_TRUE(shows_from(top, 0)) << what << "\n" << session.screen().dump();
    }

    std::string dir_;
    std::vector<std::string> lines_;
    ptytest::PtySession session;
};

std::string sgr_report(int code, int column, int row, bool release = false) {
    return "\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" +
           std::to_string(row) + (release ? "m" : "M");
}

std::vector<std::string> wheel_notches(int code, int count) {
    return std::vector<std::string>(static_cast<size_t>(count), sgr_report(code, 40, 12));
}

// Motion reports one row apart, from row first to row last.
std::vector<std::string> rows_of_motion(int first, int last) {
    std::vector<std::string> reports;
    int step = first < last ? 1 : -1;
    for (int row = first; row != last + step; row += step)
        reports.push_back(sgr_report(35, 40, row));
    return reports;
}

TEST_F(ViewerOnPty, KeysMoveTheReportAndEscCloses) {
    ASSERT_TRUE(start_viewer()) << session.screen().dump();
    EXPECT_EQ(session.screen().row_trimmed(1), "DRAVELIN.TXT");
    EXPECT_TRUE(session.screen().reverse_at(2, 1));  // the bars, in reverse video
    EXPECT_TRUE(session.screen().reverse_at(23, 80));
    EXPECT_EQ(session.screen().background_at(2, 1), -1);
    EXPECT_EQ(session.screen().background_at(10, 40), -1);  // the text in the terminal's colours
    EXPECT_EQ(session.screen().foreground_at(3, 1), -1);
    EXPECT_TRUE(shows_from(0)) << session.screen().dump();
    EXPECT_TRUE(session.screen().mouse_reporting());

    session.send("\x1b[B");  // Down
    EXPECT_TRUE(shows_from(1)) << session.screen().dump();
    session.send("\x1b[6~");  // PgDn: 19 lines
    EXPECT_TRUE(shows_from(20)) << session.screen().dump();
    session.send("\x1b[5~");  // PgUp
    EXPECT_TRUE(shows_from(1)) << session.screen().dump();
    session.send("\x1bOA");  // Up, as application cursor keys send it
    EXPECT_TRUE(shows_from(0)) << session.screen().dump();
    session.send("\x1b[A");        // Up at the top does nothing
    session.send("\x1b[B\x1b[B");  // two keys in one read
    EXPECT_TRUE(shows_from(2)) << session.screen().dump();
    session.send("\x1b[C\x1b[C");  // Right twice: 10 columns
    EXPECT_TRUE(shows_from(2, 5000, 10)) << session.screen().dump();
    session.send("\x1b[D");  // Left
    EXPECT_TRUE(shows_from(2, 5000, 5)) << session.screen().dump();
    session.send("\x1b[H");  // Home
    EXPECT_TRUE(shows_from(2)) << session.screen().dump();

    session.send("\x1b");  // a lone Esc
    expect_closed_and_given_back();
}

TEST_F(ViewerOnPty, MouseMotionAndWheelScrollAndTheRightButtonCloses) {
    ASSERT_TRUE(start_viewer()) << session.screen().dump();
    session.send("\x1b[<35;40;10M");  // the first report sets the position
    session.read_for(150, 150);
    session.send("\x1b[<35;40;11M");  // one row down
    EXPECT_TRUE(shows_from(1)) << session.screen().dump();
    session.send("\x1b[<65;40;11M");  // a wheel notch down
    EXPECT_TRUE(shows_from(2)) << session.screen().dump();
    session.send("\x1b[<64;40;11M");  // and up
    EXPECT_TRUE(shows_from(1)) << session.screen().dump();
    session.send("\x1b[<35;43;11M");  // three columns right: one step sideways
    EXPECT_TRUE(shows_from(1, 5000, 5)) << session.screen().dump();
    session.send("\x1b[<35;40;11M");  // and back
    EXPECT_TRUE(shows_from(1)) << session.screen().dump();
    session.send("\x1b[<0;40;11M\x1b[<0;40;11m");  // the left button does nothing
    session.read_for(300, 300);
    EXPECT_TRUE(shows_from(1, 0));
    EXPECT_TRUE(session.screen().shows("Use Arrows to move"));

    session.send("\x1b[<2;40;11M");  // the right button closes, once released
    session.read_for(100, 100);
    session.send("\x1b[<2;40;11m");
    expect_closed_and_given_back();
}

TEST_F(ViewerOnPty, AltKeysAreIgnoredAndEscBeforeAControlByteStillCloses) {
    ASSERT_TRUE(start_viewer()) << session.screen().dump();
    session.send("\x1b[B");
    ASSERT_TRUE(shows_from(1)) << session.screen().dump();
    // Each was Esc and a character, and Esc closed the viewer.
    const char* const ignored[] = {"\x1bx",
                                   "\x1bY",
                                   "\x1bq",
                                   "\033"
                                   "1",
                                   "\x1b=",
                                   "\x1b,",
                                   "\x1b ",
                                   "\x1b~"};
    for (const char* keys : ignored) {
        session.send(keys);
        expect_still_viewing(1, keys);
    }
    session.send("\x1b\x1b");  // Esc Esc: the first closes
    expect_closed_and_given_back();
}

TEST_F(ViewerOnPty, EscThenAControlByteIsEsc) {
    ASSERT_TRUE(start_viewer()) << session.screen().dump();
    session.send("\x1b\r");
    expect_closed_and_given_back();
}

// A right click closes the viewer however quickly the button comes up,
// the press and release in one read (0 ms) included.
TEST_F(ViewerOnPty, QuickRightClicksClose) {
    for (int gap_ms : {0, 1, 5}) {
        SCOPED_TRACE("click of " + std::to_string(gap_ms) + " ms");
        ptytest::PtySession run;
        ASSERT_TRUE(run.start(DRAVELIN_PATH, {}, environment(true), dir_));
        ASSERT_TRUE(run.wait_for_text("Use Arrows to move", 15000)) << run.screen().dump();
        run.read_for(100, 100);
        std::string press = sgr_report(2, 40, 11);
        std::string release = sgr_report(2, 40, 11, true);
        if (gap_ms == 0) {
            run.send(press + release);
        } else {
            run.send(press);
            usleep(static_cast<useconds_t>(gap_ms) * 1000);
            run.send(release);
        }
        EXPECT_TRUE(run.wait_for_text("The file you just saw is DRAVELIN.TXT", 5000))
            << run.screen().dump();
        EXPECT_EQ(run.wait_exit(5000), 0);
    }
}

// Clicks made while the lister waits at "Press any key..." (where the mouse
// does not count) are no clicks for the viewer that opens afterwards.
TEST_F(ViewerOnPty, ClicksBeforeTheViewerDoNotCloseIt) {
    std::vector<std::string> env = environment(true);
    env.push_back("DBDIR=C:\\NOWHERE");
    ASSERT_TRUE(session.start(DRAVELIN_PATH, {}, env, dir_));
    ASSERT_TRUE(session.wait_for_text("Press any key...", 15000)) << session.screen().dump();
    for (int click = 0; click < 3; ++click)
        session.send(sgr_report(2, 40, 11) + sgr_report(2, 40, 11, true));
    session.read_for(200, 200);
    session.send(" ");
    ASSERT_TRUE(session.wait_for_text("Use Arrows to move", 5000)) << session.screen().dump();
    session.read_for(400, 400);
    EXPECT_TRUE(session.running()) << session.screen().dump();
    EXPECT_TRUE(session.screen().shows("Use Arrows to move"));
    // The viewer follows the mouse from here on: a right click closes it.
    session.send(sgr_report(2, 40, 11) + sgr_report(2, 40, 11, true));
    ASSERT_TRUE(session.wait_for_text("The file you just saw is DRAVELIN.TXT", 5000))
        << session.screen().dump();
    EXPECT_EQ(session.wait_exit(5000), 0);
}

// Every notch of a fast wheel is one line, also all in one read.
TEST_F(ViewerOnPty, FastWheelLosesNoNotch) {
    ASSERT_TRUE(start_viewer()) << session.screen().dump();
    session.send(sgr_report(35, 40, 12));
    session.read_for(100, 100);
    size_t top = 0;
    for (int gap_ms : {20, 12, 5, 0}) {
        send_spaced(wheel_notches(65, 10), gap_ms);
        top += 10;
        EXPECT_TRUE(shows_from(top)) << gap_ms << " ms down\n" << session.screen().dump();
        send_spaced(wheel_notches(64, 4), gap_ms);
        top -= 4;
        EXPECT_TRUE(shows_from(top)) << gap_ms << " ms up\n" << session.screen().dump();
    }
    session.send("\x1b");
    expect_closed_and_given_back();
}

// Steady motion scrolls one line for each row the mouse moves.
TEST_F(ViewerOnPty, SteadyMotionScrollsOneLineARow) {
    ASSERT_TRUE(start_viewer()) << session.screen().dump();
    session.send(sgr_report(35, 40, 5));
    session.read_for(150, 150);
    size_t top = 0;
    int row = 5;
    for (int gap_ms : {20, 12, 8}) {
        send_spaced(rows_of_motion(row + 1, row + 10), gap_ms);
        row += 10;
        top += 10;
        EXPECT_TRUE(shows_from(top)) << gap_ms << " ms down\n" << session.screen().dump();
        send_spaced(rows_of_motion(row - 1, row - 6), gap_ms);
        row -= 6;
        top -= 6;
        EXPECT_TRUE(shows_from(top)) << gap_ms << " ms up\n" << session.screen().dump();
    }
    session.send("\x1b");
    expect_closed_and_given_back();
}

TEST_F(ViewerOnPty, MouseTurnedOffLeavesReportsUnansweredAndCtrlBCloses) {
    ASSERT_TRUE(start_viewer(false)) << session.screen().dump();
    EXPECT_FALSE(session.screen().mouse_reporting());
    // Reports that reach the program anyway are no keys.
    session.send("\x1b[<35;40;10M\x1b[<35;40;14M\x1b[<2;40;14M\x1b[<2;40;14m");
    session.read_for(300, 300);
    EXPECT_TRUE(shows_from(0, 0)) << session.screen().dump();
    session.send("\x02");  // Ctrl+B
    expect_closed_and_given_back();
}

TEST_F(ViewerOnPty, StopAndContinueRepaintsTheViewer) {
    ASSERT_TRUE(start_viewer()) << session.screen().dump();
    session.send("\x1b[B");
    ASSERT_TRUE(shows_from(1));
    session.signal(SIGTSTP);
    ASSERT_TRUE(session.wait_stopped(5000));
    session.read_for(100, 50);
    EXPECT_TRUE(ptytest::modes_are_cooked(session.modes()));
    EXPECT_FALSE(session.screen().mouse_reporting());
    session.clear_output();
    session.signal(SIGCONT);
    ASSERT_TRUE(session.wait_for_output("Use Arrows to move", 5000));
    session.read_for(200, 100);
    EXPECT_TRUE(session.screen().mouse_reporting());
    session.send("\x1b[B");
    EXPECT_TRUE(shows_from(2)) << session.screen().dump();
    session.send("\x1b");
    expect_closed_and_given_back();
}

// With the screen going into a pipe or a file nobody sees the viewer's
// prompt: its key waits take Esc at once, as at the end of input, and the
// terminal that is the keyboard is never put in raw mode.
TEST_F(ViewerOnPty, OutputIntoAPipeOrAFileIsATranscriptWithoutWaitingForKeys) {
    struct Case {
        const char* name;
        const char* command;
        const char* transcript;  // where the transcript is read from
    };
    const Case cases[] = {
        {"pipe", "\"$0\" | cat", nullptr},
        {"file", "\"$0\" > out.txt", "out.txt"},
    };
    for (const Case& c : cases) {
        ptytest::PtySession run;
        ASSERT_TRUE(run.start("/bin/sh", {"-c", c.command, DRAVELIN_PATH}, environment(true), dir_))
            << c.name;
        bool cooked_throughout = true;
        for (int waited = 0; waited < 15000 && !run.has_exited(); waited += 20) {
            cooked_throughout = cooked_throughout && ptytest::modes_are_cooked(run.modes());
            run.read_for(20, 20);
        }
        EXPECT_EQ(run.wait_exit(100), 0) << c.name;  // without a single key typed
        EXPECT_TRUE(cooked_throughout) << c.name;
        std::string transcript = run.output();
        if (c.transcript != nullptr) {
            transcript = read_file(dir_ + "/" + c.transcript);
        }
        EXPECT_NE(transcript.find("Please Stand By"), std::string::npos) << c.name;
        EXPECT_NE(transcript.find("Use Arrows to move"), std::string::npos) << c.name;
        EXPECT_NE(transcript.find("The file you just saw is DRAVELIN.TXT"), std::string::npos)
            << c.name << "\n"
            << transcript;
        EXPECT_EQ(transcript.find('\x1b'), std::string::npos) << c.name;
        EXPECT_TRUE(ptytest::modes_are_cooked(run.modes())) << c.name;
        // The whole report, as a pager writes its whole text when nobody
        // sees its screen: every line of it in turn, well past the first
        // screen, and its end line.
        read_report();
        ASSERT_GT(lines_.size(), 40u);
        size_t at = 0;
        for (size_t k = 0; k < lines_.size(); ++k) {
            std::string line = lines_[k];
            while (!line.empty() &&
                   (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
                line.pop_back();
            if (line.empty()) continue;
            size_t found = transcript.find(line, at);
            ASSERT_NE(found, std::string::npos) << c.name << ": report line " << k << ": " << line;
            at = found + line.size();
        }
        EXPECT_LT(at, transcript.find("The file you just saw is DRAVELIN.TXT")) << c.name;
    }
}

TEST_F(ViewerOnPty, CodePageCharactersFollowTheLocale) {
    put_host_file(dir_ + "/PD00.DAT",
                  tagged::Writer().name_data_bare("PD00", "T\x81r aus Gl\x84s \xcd\xcd").bytes());
    struct Case {
        const char* locale;
        const char* shown;
    };
    const char* utf8 = "T\xc3\xbcr aus Gl\xc3\xa4s \xe2\x95\x90\xe2\x95\x90";  // Tür aus Gläs ══
    const Case cases[] = {
        {"C.UTF-8", utf8},
        // A UTF-8 locale by its name, installed or not.
        {"xx_YY.UTF-8", utf8},
        {"de_XX.utf8@euro", utf8},
        // The C locale: letters without their accents, box drawing as - |
        // +; no byte of the code page goes out raw.
        {"C", "Tur aus Glas --"},
        {"POSIX", "Tur aus Glas --"},
    };
    for (const Case& c : cases) {
        ptytest::PtySession run;
        ASSERT_TRUE(run.start(DRAVELIN_PATH, {}, environment(false, c.locale), dir_));
        ASSERT_TRUE(run.wait_for_output("Use Arrows to move", 15000)) << c.locale;
        EXPECT_TRUE(run.wait_for_output(c.shown, 2000)) << c.locale << "\n" << run.output();
        run.send("\x1b");
        EXPECT_EQ(run.wait_exit(5000), 0) << c.locale;
    }
}

// The viewer has the terminal's alternate screen; afterwards the normal
// screen is back, the banner in the terminal's history, and the terminal's
// colours are its own.
TEST_F(ViewerOnPty, ViewerOnTheAlternateScreenAndTheColoursAfterwardsAsTheyWere) {
    session.set_size(25, 80);
    ASSERT_TRUE(start_viewer()) << session.screen().dump();
    EXPECT_TRUE(session.screen().alternate_screen());
    EXPECT_TRUE(session.screen().scrollback().empty());
    session.send("\x1b[6~");
    ASSERT_TRUE(shows_from(19)) << session.screen().dump();
    session.send("\x1b");
    expect_closed_and_given_back();
    const ptytest::VtScreen& screen = session.screen();
    EXPECT_FALSE(screen.alternate_screen());
    EXPECT_EQ(screen.current_foreground(), -1);
    EXPECT_EQ(screen.current_background(), -1);
    EXPECT_FALSE(screen.current_reverse());
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            ASSERT_EQ(screen.background_at(row, column), -1) << row << "," << column;
            ASSERT_FALSE(screen.reverse_at(row, column)) << row << "," << column;
        }
    }
    EXPECT_FALSE(screen.shows("Use Arrows to move"));  // the viewer's screen is gone
    bool banner = false;
    for (const std::string& row : screen.scrollback()) {
        banner = banner || row.rfind("DRAVELIN.EXE (v1.0", 0) == 0;
        EXPECT_EQ(row.find("Use Arrows to move"), std::string::npos);
    }
    EXPECT_TRUE(banner) << screen.dump();
}

// TERM unset, empty or dumb: the transcript that a pipe gets, never an
// escape sequence, and the keys still read from the terminal.
TEST_F(ViewerOnPty, UnknownOrDumbTerminalGetsTheTranscriptAndKeysStillWork) {
    for (const char* term : std::vector<const char*>{"TERM=dumb", "TERM=", nullptr}) {
        std::vector<std::string> env = environment(false);
        env.erase(env.begin() + 1);  // TERM
        if (term != nullptr) env.push_back(term);
        ptytest::PtySession run;
        ASSERT_TRUE(run.start(DRAVELIN_PATH, {}, env, dir_));
        ASSERT_TRUE(run.wait_for_output("Use Arrows to move", 15000)) << run.output();
        run.read_for(200, 100);
        EXPECT_FALSE(ptytest::modes_are_cooked(run.modes()));  // keys without echo
        read_report();
        ASSERT_GT(lines_.size(), 40u);
        run.send("\x1b[B");  // one line down: the new bottom row is one more line
        EXPECT_TRUE(run.wait_for_output("\r\n" + shown_line(20), 5000)) << run.output();
        run.send("\x1b");
        EXPECT_TRUE(run.wait_for_output("The file you just saw is DRAVELIN.TXT", 5000));
        EXPECT_EQ(run.wait_exit(5000), 0);
        EXPECT_EQ(run.output().find('\x1b'), std::string::npos) << (term ? term : "unset");
        EXPECT_TRUE(ptytest::modes_are_cooked(run.modes()));
    }
}

// A resize paints the screen anew; a window below 80 x 24 gets a notice
// and no key is read until it is large enough again.
TEST_F(ViewerOnPty, ResizeRepaintsAndASmallWindowWaitsWithANotice) {
    ASSERT_TRUE(start_viewer()) << session.screen().dump();
    session.set_size(24, 80);  // what xterm and tmux open with: enough
    session.clear_output();
    session.read_for(300, 150);
    EXPECT_NE(session.output().find("\x1b[2J"), std::string::npos);  // painted anew
    EXPECT_TRUE(shows_from(0)) << session.screen().dump();
    EXPECT_TRUE(session.screen().shows("Use Arrows to move"));

    for (auto size : {std::pair<int, int>{20, 80}, {30, 79}, {10, 40}}) {
        session.set_size(size.first, size.second);
        ASSERT_TRUE(session.wait_for_text("Please make the window at least 80 x 24.", 5000))
            << size.first << "x" << size.second << "\n"
            << session.screen().dump();
        EXPECT_EQ(session.screen().row_trimmed(2), "");  // one line
    }
    session.send("\x1b[B");  // typed while the window is small: waits its turn
    session.read_for(300, 300);
    EXPECT_TRUE(session.screen().shows("Please make the window"));
    session.set_size(30, 100);
    EXPECT_TRUE(shows_from(1)) << session.screen().dump();  // the screen, then the key
    EXPECT_FALSE(session.screen().shows("Please make the window"));
    EXPECT_TRUE(session.screen().shows("Use Arrows to move"));
    session.send("\x1b");
    expect_closed_and_given_back();
}

// A window whose size reads as 0 x 0 (a pseudo-terminal opened without
// one) counts as 80 x 25: no notice, no wait.
TEST_F(ViewerOnPty, WindowWithoutASizeCountsAs80x25) {
    session.set_size(0, 0);
    ASSERT_TRUE(start_viewer()) << session.screen().dump();
    EXPECT_FALSE(session.screen().shows("Please make the window"));
    session.send("\x1b[B");
    EXPECT_TRUE(shows_from(1)) << session.screen().dump();
    session.send("\x1b");
    expect_closed_and_given_back();
}

// An installed 8-bit locale gets the characters of its own set, and the
// ASCII stand-ins for what the set lacks.
TEST_F(ViewerOnPty, EightBitLocaleGetsTheCharactersOfItsOwnSet) {
    write_file(dir_ + "/PD00.DAT",
               tagged::Writer().name_data_bare("PD00", "T\x81r aus Gl\x84s \xcd\xcd").bytes());
    std::string locales = dir_ + "/locales";
    std::string command = "mkdir -p '" + locales + "' && localedef -i de_DE -f ISO-8859-1 '" +
                          locales + "/de_DE.ISO-8859-1' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot make the locale";
    std::vector<std::string> env = environment(false, "de_DE.ISO-8859-1");
    env.push_back("LOCPATH=" + locales);
    ASSERT_TRUE(session.start(DRAVELIN_PATH, {}, env, dir_));
    ASSERT_TRUE(session.wait_for_output("Use Arrows to move", 15000)) << session.output();
    EXPECT_TRUE(session.wait_for_output("T\xfcr aus Gl\xe4s --", 2000)) << session.output();
    session.send("\x1b");
    EXPECT_EQ(session.wait_exit(5000), 0);
}

TEST_F(ViewerOnPty, DriveProblemIsOneLineAndStatus1BeforeTheTerminalIsTouched) {
    // C: is mapped elsewhere and no drive holds the current directory.
    std::string other = dir_ + "/OTHER";
    ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
    std::vector<std::string> env = environment(true);
    env[0] = "DOS_DRIVE_C=" + other;
    ASSERT_TRUE(session.start(DRAVELIN_PATH, {}, env, dir_));
    EXPECT_EQ(session.wait_exit(10000), 1);
    const std::string& out = session.output();
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out.find("\r\n"), out.size() - 2) << out;  // one line
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    EXPECT_FALSE(session.screen().mouse_reporting());
    struct stat info;
    EXPECT_NE(stat((dir_ + "/DRAVELIN.TXT").c_str(), &info), 0);
}

// The path of an installed tool, "" when there is none.
std::string tool_path(const char* name) {
    for (const char* folder : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
        std::string path = std::string(folder) + name;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

// DRAVELIN inside GNU screen, which runs in this test's terminal as in an
// xterm (false), or in tmux in it (true). The test is the outer terminal:
// it reads what screen (or tmux) sends and types keys and mouse reports as
// that terminal would. Screen asks its terminal for the reports the viewer
// asks for and hands them on; while they are on, it holds a lone Esc back
// until the next byte comes, and then sends both in one piece.
// Runs a shell command whose status is not needed: a clean-up of what may
// be gone already, or a request whose result is looked for afterwards.
void run_shell(const std::string& command) {
    int status = std::system(command.c_str());
    static_cast<void>(status);
}

class ScreenViewer : public ViewerOnPty {
  protected:
    void TearDown() override {
        if (!screen_.empty()) run_shell(screen_command() + " -X quit >/dev/null 2>&1");
        if (!tmux_.empty())
            run_shell("'" + tmux_ + "' -S '" + dir_ + "/tmux.sock' kill-server >/dev/null 2>&1");
        ViewerOnPty::TearDown();
    }

    std::string screen_command() const {
        return "SCREENDIR='" + dir_ + "/screens' '" + screen_ + "' -S viewer";
    }

    // Starts screen (in tmux when asked) with DRAVELIN in its window and
    // waits for the viewer; false with a reason when a tool is missing.
    bool start_in_screen(bool inside_tmux, std::string* missing, bool mouse_on = true) {
        screen_ = tool_path("screen");
        if (screen_.empty()) {
            *missing = "screen is not installed";
            return false;
        }
        if (inside_tmux) {
            tmux_ = tool_path("tmux");
            if (tmux_.empty()) {
                *missing = "tmux is not installed";
                return false;
            }
        }
        EXPECT_EQ(mkdir((dir_ + "/screens").c_str(), 0700), 0);
        write_file(dir_ + "/screenrc", "startup_message off\n");
        write_file(dir_ + "/tmux.conf", "set -g status off\n");
        std::vector<std::string> env = environment(mouse_on);
        env.push_back("SCREENDIR=" + dir_ + "/screens");
        env.push_back("SCREENRC=" + dir_ + "/screenrc");
        env.push_back("SYSSCREENRC=/dev/null");
        // The window's program leaves its exit status behind.
        std::string inner = "'" + std::string(DRAVELIN_PATH) + "'; echo $? > '" + dir_ + "/status'";
        bool started = false;
        if (inside_tmux) {
            started =
                session.start(tmux_,
                              {"-S", dir_ + "/tmux.sock", "-f", dir_ + "/tmux.conf", "new-session",
                               "'" + screen_ + "' -S viewer /bin/sh -c \"" + inner + "\""},
                              env, dir_);
        } else {
            started = session.start(screen_, {"-S", "viewer", "/bin/sh", "-c", inner}, env, dir_);
        }
        if (!started || !window_shows("Use Arrows to move", 20000)) return false;
        read_report();
        return lines_.size() > 40;
    }

    // The rows of screen's window as screen holds them, one a line.
    std::string window_text() {
        std::string copy = dir_ + "/hardcopy";
        std::remove(copy.c_str());
        run_shell(screen_command() + " -X hardcopy '" + copy + "' >/dev/null 2>&1");
        for (int waited = 0; waited < 1000; waited += 20) {
            struct stat info;
            if (stat(copy.c_str(), &info) == 0 && info.st_size > 0) break;
            session.read_for(20, 20);
        }
        return read_file(copy);
    }

    bool window_shows(const std::string& text, int timeout_ms) {
        for (int waited = 0; waited <= timeout_ms; waited += 100) {
            if (window_text().find(text) != std::string::npos) return true;
            session.read_for(100, 50);
        }
        return false;
    }

    // Waits until the window's 20 text rows show the report from line top on.
    bool window_shows_from(size_t top, int timeout_ms = 5000) {
        for (int waited = 0;; waited += 100) {
            std::string expected;
            for (int k = 0; k < 20; ++k)
                expected += shown_line(top + static_cast<size_t>(k)) + "\n";
            std::string text = window_text();
            std::string rows;
            size_t at = 0;
            for (int row = 1; row <= 22 && at <= text.size(); ++row) {
                size_t end = text.find('\n', at);
                if (end == std::string::npos) end = text.size();
                std::string line = text.substr(at, end - at);
                line.erase(line.find_last_not_of(' ') + 1);
                if (row >= 3) rows += line + "\n";
                at = end + 1;
            }
            if (rows == expected) return true;
            if (waited >= timeout_ms) return false;
            session.read_for(100, 50);
        }
    }

    // The viewer has closed, DRAVELIN has ended with status 0, and screen
    // (and tmux) with it; the terminal is as it was.
    void expect_closed_through_screen() {
        std::string status;
        for (int waited = 0; waited < 5000 && status.empty(); waited += 50) {
            session.read_for(50, 20);
            status = read_file(dir_ + "/status");
        }
        EXPECT_EQ(status, "0\n") << window_text();
        EXPECT_EQ(session.wait_exit(5000), 0);
        EXPECT_FALSE(session.screen().mouse_reporting());
        EXPECT_TRUE(ptytest::modes_are_cooked(session.modes()));
        struct stat info;
        EXPECT_NE(stat((dir_ + "/REVIEW.$$$").c_str(), &info), 0);
    }

    std::string screen_;
    std::string tmux_;
};

class ViewerInScreen : public ScreenViewer, public ::testing::WithParamInterface<bool> {};

TEST_P(ViewerInScreen, MouseReportsComeThroughAndScroll) {
    std::string missing;
    if (!start_in_screen(GetParam(), &missing)) {
        if (!missing.empty()) GTEST_SKIP() << missing;
        FAIL() << window_text();
    }
    // Screen asked this terminal for the motion and the SGR reports.
    EXPECT_TRUE(session.screen().mouse_reporting());
    EXPECT_TRUE(session.screen().mouse_sgr());
    session.send(sgr_report(35, 40, 10));  // the first report sets the position
    session.read_for(200, 200);
    session.send(sgr_report(35, 40, 11));  // one row down
    EXPECT_TRUE(window_shows_from(1)) << window_text();
    session.send(sgr_report(65, 40, 11));  // a wheel notch down
    EXPECT_TRUE(window_shows_from(2)) << window_text();
    session.send(sgr_report(64, 40, 11));  // and up
    EXPECT_TRUE(window_shows_from(1)) << window_text();
    session.send(sgr_report(2, 40, 11));  // the right button closes
    session.read_for(100, 100);
    session.send(sgr_report(2, 40, 11, true));
    expect_closed_through_screen();
}

// With the mouse off screen lets a lone Esc out after its own short wait.
TEST_P(ViewerInScreen, WithTheMouseOffEscAloneCloses) {
    std::string missing;
    if (!start_in_screen(GetParam(), &missing, false)) {
        if (!missing.empty()) GTEST_SKIP() << missing;
        FAIL() << window_text();
    }
    EXPECT_FALSE(session.screen().mouse_reporting());
    session.send("\x1b");
    expect_closed_through_screen();
}

std::string nesting_name(bool inside_tmux) { return inside_tmux ? "InTmux" : "InATerminal"; }

std::string nesting_of(const ::testing::TestParamInfo<bool>& param) {
    return nesting_name(param.param);
}

INSTANTIATE_TEST_SUITE_P(Nestings, ViewerInScreen, ::testing::Values(false, true), nesting_of);

// What the outer terminal sends after the Esc: a letter, a digit (each of
// which an Esc in front makes an Alt key elsewhere), the mouse moving.
const char* const AFTER_ESC[] = {"x", "1", "\x1b[<35;41;12M"};

class EscInScreen : public ScreenViewer,
                    public ::testing::WithParamInterface<std::tuple<bool, int>> {};

// Screen holds the Esc back (tmux before it lets it out alone after its
// own wait); the next byte brings it, and the viewer takes it as Esc.
TEST_P(EscInScreen, EscClosesWithTheByteScreenSendsItWith) {
    std::string missing;
    if (!start_in_screen(std::get<0>(GetParam()), &missing)) {
        if (!missing.empty()) GTEST_SKIP() << missing;
        FAIL() << window_text();
    }
    session.send("\x1b[B");
    ASSERT_TRUE(window_shows_from(1)) << window_text();
    session.send("\x1b");
    session.read_for(800, 800);  // longer than tmux's and screen's own waits
    session.send(AFTER_ESC[std::get<1>(GetParam())]);
    expect_closed_through_screen();
}

std::string nesting_and_byte(const ::testing::TestParamInfo<std::tuple<bool, int>>& param) {
    static const char* const after[] = {"Letter", "Digit", "Motion"};
    return nesting_name(std::get<0>(param.param)) + "Then" + after[std::get<1>(param.param)];
}

INSTANTIATE_TEST_SUITE_P(Nestings, EscInScreen,
                         ::testing::Combine(::testing::Values(false, true),
                                            ::testing::Values(0, 1, 2)),
                         nesting_and_byte);

}  // namespace
