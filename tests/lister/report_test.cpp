// The whole report of fixture run directories, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/lister/lister_fixture.h"
#include "tests/support/tagged_writer.h"

namespace {

using tagged::Writer;

// The report's lines joined with CR LF, as the text stream writes them.
std::string crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

const char COLUMNS[] = "Filename      Long name                            Short name";

// A sub-directory of the appliance section that holds no matching file.
std::vector<std::string> empty_dir(const std::string& title, const std::string& path) {
    return {"", "   " + title + ":", "   Path: " + path};
}

void append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
}

class ReportTest : public ListerTest {
  protected:
    void SetUp() override {
        ListerTest::SetUp();
        host().set_date(1993, 5, 7);
        // Files of both editions' rows.
        put("3DOBJECT/KNOB.AGH", Writer().name_data("KNOB", "Brass knob").bytes());
        put("3DOBJECT/STOOL.APL", Writer().name_data("STOOL", "Not an object here").bytes());
        put("LIBRARY/3DOBJECT/TABLE.APL",
            Writer().name_data_bare("TABLE", "Kitchen table").bytes());
        put("LIBRARY/3DOBJECT/H.AGH", Writer().name_data("H", "Not a handle here").bytes());
        put("LIBRARY/SINK/DOUBLE.APL", Writer().field_names("dbl", "Double bowl sink").bytes());
        Writer crown;
        crown.record(-4, "pre").name_data("CROWN", "Crown molding");
        put("CROWN.MGR", Writer().group(crown).bytes());
        put("FRENCH.DGR", Writer()
                              .long_form()
                              .long_tagged(-20800, "xyz")
                              .field_names("FRENCH", "French door pair")
                              .bytes());
    }

    std::vector<std::string> common_sections() {
        std::vector<std::string> lines = {
            "",
            "",
            "*** APPLIANCES, 3D OBJECTS, and CABINET HANDLES ***",
            "",
            "   Cabinet Handles:",
            "   Path: 3DOBJECT",
            COLUMNS,
            "KNOB.AGH    : Brass knob                           (KNOB    ) ",
            "",
            "   3-D Objects:",
            "   Path: LIBRARY\\3DOBJECT",
            COLUMNS,
            "TABLE.APL   : Kitchen table                        (TABLE   ) ",
        };
        append(lines, empty_dir("Refrigerators", "LIBRARY\\REFRIGER"));
        append(lines, empty_dir("Free-standing ranges", "LIBRARY\\FSRANGE"));
        append(lines, empty_dir("Drop-in Ranges", "LIBRARY\\DINRANGE"));
        append(lines, empty_dir("Microwave Hoods", "LIBRARY\\MICROHOO"));
        append(lines, empty_dir("Refrigerator Boxes", "LIBRARY\\REFERBOX"));
        append(lines, empty_dir("Wall Ovens", "LIBRARY\\WALLOVEN"));
        append(lines, empty_dir("Cook Tops", "LIBRARY\\COOKTOP"));
        append(lines, empty_dir("Hoods", "LIBRARY\\HOOD"));
        append(lines, empty_dir("Dishwashers", "LIBRARY\\DISHWASH"));
        append(lines, empty_dir("Trash Compactors", "LIBRARY\\COMPACTO"));
        append(lines, {
                          "",
                          "   Sinks:",
                          "   Path: LIBRARY\\SINK",
                          COLUMNS,
                          "DOUBLE.APL  : Double bowl sink                     (dbl     ) **",
                          "",
                          "",
                          "*** MOLDING FILES ***",
                          COLUMNS,
                          "CROWN.MGR   : Crown molding                        (CROWN   ) ",
                          "",
                          "",
                          "*** FLOOR PANEL FILES ***",
                          "",
                          "",
                          "*** WINDOWS ***",
                          "",
                          "",
                          "*** ENTRY DOORS ***",
                          COLUMNS,
                          "FRENCH.DGR  : French door pair                     (FRENCH  ) ",
                      });
        return lines;
    }
};

TEST_F(ReportTest, DetailEditionListsEveryCategory) {
    put("PMATRIAL.DAT", Writer().record(-60, "materials").bytes());
    put("PDOAK.DAT", Writer().name_data("OAK", "Oak raised panel").bytes());
    put("PDCHERRY.DAT", Writer().name_data("cherry", "Cherry cathedral arch").bytes());
    put("PDBLANK.DAT", Writer().name_data("  \t ", "Has a long name").bytes());
    put("PSSTD.DAT", Writer().field_names(" STD\t", "Standard parameters").bytes());
    put("PLX.DAT", Writer().name_data("DAT", "Short name only in the extension").bytes());
    put("PIA.DAT",
        Writer().name_data("PIA.DAT.LONGER", "A long name of exactly forty characters.").bytes());
    make_dir("PEDIR.DAT");
    put("PEGARB.DAT", std::string("\x05\x00garbage", 9));

    ASSERT_EQ(run({}), 0);

    std::vector<std::string> lines = {
        "Long name / filename / file type list as of May 7, 1993",
        "** = Filename/Short name mismatch.",
        "DETAIL VERSION",
        "",
        "",
        "*** Door Styles ***",
        COLUMNS,
        "PDBLANK.DAT : *** No data available. ***",
        "PDCHERRY.DAT: Cherry cathedral arch                (cherry  ) **",
        "PDOAK.DAT   : Oak raised panel                     (OAK     ) ",
        "",
        "",
        "*** CABINET PARM FILES ***",
        "",
        "",
        "*** STANDARD PARM FILES ***",
        COLUMNS,
        "PSSTD.DAT   : Standard parameters                  (STD     ) ",
        "",
        "",
        "*** LAYOUT PARM FILES ***",
        COLUMNS,
        "PLX.DAT     : Short name only in the extension     (DAT     ) ",
        "",
        "",
        "*** INTERIOR WOOD ***",
        COLUMNS,
        "PIA.DAT     : A long name of exactly forty characters. (PIA.DAT.LONGER) **",
        "",
        "",
        "*** EXTERIOR WOOD ***",
        COLUMNS,
        "PEGARB.DAT  : *** No data available. ***",
    };
    append(lines, common_sections());
    lines.push_back("End of list.");
    EXPECT_EQ(report(), crlf(lines));
}

TEST_F(ReportTest, DesignEditionListsOnlyItsFiveCategories) {
    put("LIBRARY/MANUFACT.DAT", Writer().record(-61, "makers").bytes());
    put("PDOAK.DAT", Writer().name_data("OAK", "Oak raised panel").bytes());
    put("PMATRIAL.DAT", Writer().record(-60, "materials").bytes());

    ASSERT_EQ(run({}), 0);

    std::vector<std::string> lines = {
        "Long name / filename / file type list as of May 7, 1993",
        "** = Filename/Short name mismatch.",
        "DESIGN VERSION",
    };
    append(lines, common_sections());
    lines.push_back("End of list.");
    EXPECT_EQ(report(), crlf(lines));
}

TEST_F(ReportTest, EditionWordOverridesDetection) {
    put("LIBRARY/MANUFACT.DAT", Writer().record(-61, "makers").bytes());
    ASSERT_EQ(run({"det"}), 0);
    std::string text = report();
    EXPECT_NE(text.find("\r\nDETAIL VERSION\r\n\r\n\r\n*** Door Styles ***\r\n\r\n\r\n*** "
                        "CABINET PARM FILES ***\r\n"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 14), "End of list.\r\n");
}

}  // namespace
