// The table of batch programs: each case a batch program run on a drive C:
// holding the files given, the keys typed, what it shows, the ERRORLEVEL it
// ends with and the files it leaves.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/batch/batch_fixture.h"

namespace {

using batch_test::BatchTest;

struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // below C:, before the run
    std::vector<std::string> lines;
    const char* keys;
    const char* shown;
    int level;
    // Below C:, after the run: the bytes, or nullopt for no such file.
    std::vector<std::pair<std::string, std::optional<std::string>>> left;
};

class BatchTable : public BatchTest {
  protected:
    void run_cases(const std::vector<Case>& cases) {
        for (const Case& one : cases) {
            SCOPED_TRACE(one.name);
            for (const auto& entry : std::filesystem::directory_iterator(c_))
                std::filesystem::remove_all(entry.path());
            for (const auto& [path, bytes] : one.files) put(path, bytes);
            p.drives()->drop_caches();
            p.console.push_keys(one.keys);
            EXPECT_EQ(run(one.lines), one.level);
            EXPECT_EQ(out, one.shown);
            for (const auto& [path, bytes] : one.left) {
                EXPECT_EQ(there(path), bytes.has_value()) << path;
                if (bytes.has_value() && there(path)) {
                    EXPECT_EQ(get(path), *bytes) << path;
                }
            }
            while (con_poll_key() >= 0) {
            }
        }
    }
};

const std::vector<std::pair<std::string, std::string>> THREE = {
    {"A.TXT", "aaa\r\n"}, {"B.TXT", "bbb\r\n"}, {"C.DOC", "ccc\r\n"}};

TEST_F(BatchTable, For) {
    run_cases({
        {"the words of the set",
         {},
         {"@ECHO OFF", "FOR %%V IN (one two,three;four) DO ECHO [%%V]"},
         "",
         "[one]\n[two]\n[three]\n[four]\n",
         0,
         {}},
        {"wildcards stand for the files, in directory order, with the path given",
         {{"SUB/Y.TXT", "y"}, {"SUB/X.TXT", "x"}, {"SUB/Z.DOC", "z"}},
         {"@ECHO OFF", "FOR %%F IN (sub\\*.TXT NONE.* word) DO ECHO %%F"},
         "",
         "sub\\X.TXT\nsub\\Y.TXT\nword\n",
         0,
         {}},
        {"the command works on each file",
         THREE,
         {"@ECHO OFF", "MD OLD", "FOR %%F IN (*.TXT) DO COPY %%F OLD\\%%F > NUL",
          "for %%f in (*.txt) do del %%f"},
         "",
         "",
         0,
         {{"OLD/A.TXT", "aaa\r\n"},
          {"OLD/B.TXT", "bbb\r\n"},
          {"A.TXT", std::nullopt},
          {"C.DOC", "ccc\r\n"}}},
        {"with echo on each command is shown after the prompt",
         {},
         {"FOR %%V IN (1 2) DO ECHO %%V", "@FOR %%V IN (3) DO @ECHO %%V"},
         "",
         "\nC:\\>FOR %V IN (1 2) DO ECHO %V\n\nC:\\>ECHO 1\n1\n\nC:\\>ECHO 2\n2\n3\n",
         0,
         {}},
        {"its output into a file",
         THREE,
         {"@ECHO OFF", "FOR %%F IN (*.TXT) DO TYPE %%F >> ALL.OUT"},
         "",
         "",
         0,
         {{"ALL.OUT", "aaa\r\nbbb\r\n"}}},
        {"wrong forms and a nested FOR",
         {},
         {"@ECHO OFF", "FOR %%V IN (a) ECHO %%V", "FOR V IN (a) DO ECHO", "FOR %%V IN a DO ECHO",
          "FOR %%V IN (a) DO", "FOR %%V IN (a) DO FOR %%W IN (b) DO ECHO %%W", "ECHO after"},
         "",
         "Syntax error\nSyntax error\nSyntax error\nSyntax error\nFOR cannot be nested\nafter\n",
         0,
         {}},
        {"a CALL in the loop, and the variable left alone elsewhere",
         {{"SUB.BAT", "@ECHO sub %1\r\n@FOR %%X IN (in) DO ECHO %%X\r\n"}},
         {"@ECHO OFF", "FOR %%V IN (a b) DO CALL SUB %%V", "ECHO %%V"},
         "",
         "sub a\nin\nsub b\nin\n%V\n",
         0,
         {}},
        {"EXIT in the loop ends it",
         {},
         {"@ECHO OFF", "FOR %%V IN (a b) DO EXIT", "ECHO never"},
         "",
         "",
         0,
         {}},
    });
}

}  // namespace
