// The appliance section: cabinet handles, then twelve sub-directories of
// every LIBRARY directory.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "lister/appliance_category.h"
#include "platform/clib/dos_stdio.h"
#include "tests/lister/lister_fixture.h"
#include "tests/support/tagged_writer.h"

namespace {

using tagged::Writer;

const char COLUMNS[] = "Filename      Long name                            Short name";

const char* const SUB_DIRS[12][2] = {
    {"3DOBJECT", "3-D Objects"},
    {"REFRIGER", "Refrigerators"},
    {"FSRANGE", "Free-standing ranges"},
    {"DINRANGE", "Drop-in Ranges"},
    {"MICROHOO", "Microwave Hoods"},
    {"REFERBOX", "Refrigerator Boxes"},
    {"WALLOVEN", "Wall Ovens"},
    {"COOKTOP", "Cook Tops"},
    {"HOOD", "Hoods"},
    {"DISHWASH", "Dishwashers"},
    {"COMPACTO", "Trash Compactors"},
    {"SINK", "Sinks"},
};

class ApplianceTest : public ListerTest {
  protected:
    // Runs the section into a report file of its own; returns its text
    // with LF line ends.
    std::string section() {
        DosFile* report = dos_fopen("C:\\SECTION.TXT", "w");
        EXPECT_NE(report, nullptr);
        if (!report) return "";
        result_ = list_appliances_section(report);
        dos_fclose(report);
        std::string text = read_file(root() + "/SECTION.TXT");
        std::string lf;
        for (size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
        return lf;
    }

    // The twelve sub-directories of one library; lines[i] are the file
    // lines (after the column header) of sub-directory i.
    static std::string library_block(const std::string& library,
                                     const std::vector<std::vector<std::string>>& lines = {}) {
        std::string out;
        for (int i = 0; i < 12; ++i) {
            out += std::string("\n   ") + SUB_DIRS[i][1] + ":\n   Path: " + library + "\\" +
                   SUB_DIRS[i][0] + "\n";
            if (i < static_cast<int>(lines.size()) && !lines[i].empty()) {
                out += std::string(COLUMNS) + "\n";
                for (const std::string& line : lines[i]) out += line + "\n";
            }
        }
        return out;
    }

    static std::string head(const std::vector<std::string>& handle_lines = {}) {
        std::string out =
            "\n\n*** APPLIANCES, 3D OBJECTS, and CABINET HANDLES ***\n"
            "\n   Cabinet Handles:\n   Path: 3DOBJECT\n";
        if (!handle_lines.empty()) {
            out += std::string(COLUMNS) + "\n";
            for (const std::string& line : handle_lines) out += line + "\n";
        }
        return out;
    }

    int result_ = 0;
};

TEST_F(ApplianceTest, NoLibraryGivesTitleAndHandlesOnly) {
    EXPECT_EQ(section(), head());
    EXPECT_EQ(result_, 1);
}

TEST_F(ApplianceTest, HandlesOfTheRunDirectoryAndObjectsOfTheLibraries) {
    put("3DOBJECT/KNOB.AGH", Writer().name_data("KNOB", "Brass knob").bytes());
    put("3DOBJECT/STOOL.APL", Writer().name_data("STOOL", "Stool").bytes());
    put("LIBRARY/3DOBJECT/TABLE.APL", Writer().name_data("TABLE", "Table").bytes());
    put("LIBRARY/3DOBJECT/PULL.AGH", Writer().name_data("PULL", "Pull").bytes());
    put("LIBRARY/HOOD/CHIMNEY.APL", Writer().field_names("CHIMNEY", "Chimney hood").bytes());
    put("LIBRARY/SINK/BAR.APL", Writer().name_data("BAR", "Bar sink").bytes());
    put("LIBRARY/SINK/A.APL", Writer().record(-1, "no names").bytes());
    put("LIBRARY2/SINK/TWO.APL", Writer().name_data("TWO", "Second library").bytes());
    put("LIBRARY.OLD/SINK/OLD.APL", Writer().name_data("OLD", "Not scanned").bytes());

    std::vector<std::vector<std::string>> first(12);
    first[0] = {"TABLE.APL   : Table                                (TABLE   ) "};
    first[8] = {"CHIMNEY.APL : Chimney hood                         (CHIMNEY ) "};
    first[11] = {"A.APL       : *** No data available. ***",
                 "BAR.APL     : Bar sink                             (BAR     ) "};
    std::vector<std::vector<std::string>> second(12);
    second[11] = {"TWO.APL     : Second library                       (TWO     ) "};

    EXPECT_EQ(section(), head({"KNOB.AGH    : Brass knob                           (KNOB    ) "}) +
                             library_block("LIBRARY", first) + library_block("LIBRARY2", second));
}

TEST_F(ApplianceTest, PlainFileNamedLikeALibraryGetsItsHeadingsOnly) {
    put("LIBRARYF", "not a directory");
    EXPECT_EQ(section(), head() + library_block("LIBRARYF"));
}

}  // namespace
