// The installer's exit statuses live in docs/install_exit_statuses.md; the
// README and docs/installer.md carry the same rows, and the built man page
// quorvel-install(1) carries them as its EXIT STATUS entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_platform.h"

namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

std::string source_file(const std::string& name) {
    // The three parent_path calls strip the file name, e2e and tests from this file's own path,
    // which leaves the project root. Moving this file to another depth breaks every lookup.
    return read_file(
        (fs::path(__FILE__).parent_path().parent_path().parent_path() / name).string());
}

// A row "| digits | text |": its status and text.
bool split_row(const std::string& line, std::string* status, std::string* text) {
    if (line.size() < 7 || line.compare(0, 2, "| ") != 0 ||
        line.compare(line.size() - 2, 2, " |") != 0)
        return false;
    size_t end = line.find(" | ", 2);
    if (end == std::string::npos || end == 2) return false;
    for (size_t i = 2; i < end; ++i)
        if (line[i] < '0' || line[i] > '9') return false;
    *status = line.substr(2, end - 2);
    *text = line.substr(end + 3, line.size() - 2 - (end + 3));
    return true;
}

// Each \fBword\fR of a man page line as `word`, and the page's ASCII
// ellipsis "\&..." as the table's "…".
std::string roff_bold_as_code(std::string text) {
    for (size_t at = text.find("\\&..."); at != std::string::npos; at = text.find("\\&...", at))
        text.replace(at, 5, "\u2026");
    for (size_t at = text.find("\\fB"); at != std::string::npos; at = text.find("\\fB", at)) {
        size_t close = text.find("\\fR", at + 3);
        if (close == std::string::npos) break;
        text = text.substr(0, at) + "`" + text.substr(at + 3, close - at - 3) + "`" +
               text.substr(close + 3);
    }
    return text;
}

// The rows "| status | when |" of the table headed "| status | when |".
Rows markdown_rows(const std::string& text) {
    Rows rows;
    std::istringstream lines(text);
    std::string line;
    bool in_table = false;
    while (std::getline(lines, line)) {
        if (line == "| status | when |") {
            EXPECT_FALSE(in_table) << "two tables";
            in_table = true;
            continue;
        }
        if (!in_table) continue;
        if (line.rfind("|---", 0) == 0) continue;
        std::string status, when;
        if (!split_row(line, &status, &when)) {
            // Before the first row a line that is no row is passed over; after it, such a line
            // ends the table, so later text is not read.
            if (!rows.empty()) break;
            continue;
        }
        rows.emplace_back(status, when);
    }
    return rows;
}

// The entries ".TP / .B status / text" of the page's EXIT STATUS section,
// with \fB...\fR read back as `...`.
Rows man_page_rows(const std::string& page) {
    Rows rows;
    size_t start = page.find("\n.SH EXIT STATUS\n");
    if (start == std::string::npos) return rows;
    // Starting at start + 1 steps past this section's own heading. When no section follows, end is
    // npos and substr takes the rest of the page.
    size_t end = page.find("\n.SH ", start + 1);
    std::istringstream lines(page.substr(start, end - start));
    std::string line;
    // The section text begins with the newline before .SH, so the first read takes an empty line
    // and the second the heading.
    std::getline(lines, line);
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        if (line != ".TP") {
            ADD_FAILURE() << "unexpected line: " << line;
            break;
        }
        std::string status, text;
        std::getline(lines, status);
        std::getline(lines, text);
        if (status.rfind(".B ", 0) != 0) {
            ADD_FAILURE() << "unexpected status line: " << status;
            break;
        }
        text = roff_bold_as_code(text);
        rows.emplace_back(status.substr(3), text);
    }
    return rows;
}

TEST(ExitStatusTable, TheTableFileHasTheStatusesInOrder) {
    Rows table = markdown_rows(source_file("docs/install_exit_statuses.md"));
    // Stops the test here on a short table, since front() and back() need at least one row.
    ASSERT_GE(table.size(), 20u);
    EXPECT_EQ(table.front().first, "0");
    EXPECT_EQ(table.back().first, "64");
    // Statuses are compared as numbers, because "9" sorts after "11" as text. Equal neighbours
    // pass, so one status may have several rows.
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_LE(std::stoi(table[i - 1].first), std::stoi(table[i].first)) << table[i].second;
}

TEST(ExitStatusTable, ReadmeAndInstallerDocCarryTheTableFile) {
    Rows table = markdown_rows(source_file("docs/install_exit_statuses.md"));
    EXPECT_EQ(markdown_rows(source_file("README.md")), table);
    EXPECT_EQ(markdown_rows(source_file("docs/installer.md")), table);
}

TEST(ExitStatusTable, TheManPageCarriesTheTableFile) {
    Rows table = markdown_rows(source_file("docs/install_exit_statuses.md"));
    std::string page = read_file(std::string(TEST_BINARY_DIR) + "/man/quorvel-install.1");
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(man_page_rows(page), table);
}

}  // namespace
