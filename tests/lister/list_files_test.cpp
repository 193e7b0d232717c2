// The lines of one category's listing: the three line forms and the mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "lister/category_listings.h"
#include "lister/file_category.h"
#include "lister/report_lines.h"
#include "platform/clib/dos_stdio.h"
#include "tests/lister/lister_fixture.h"
#include "tests/support/tagged_writer.h"

namespace {

using tagged::Writer;

class ListFilesTest : public ListerTest {
  protected:
    // Runs a listing function into a report of its own; text with CR LF.
    template <class Listing>
    std::string listing(Listing list, int* result = nullptr) {
        DosFile* report = dos_fopen("C:\\OUT.TXT", "w");
        EXPECT_NE(report, nullptr);
        if (!report) return "";
        int r = list(report);
        if (result) *result = r;
        dos_fclose(report);
        return read_file(root() + "/OUT.TXT");
    }
};

TEST_F(ListFilesTest, MarkWhenTheShortNameIsNotInsideTheFileName) {
    struct Case {
        const char* short_name;
        const char* line;
    } cases[] = {
        {"OAK", "PDOAK.DAT   : Long                                 (OAK     ) "},
        {"oak", "PDOAK.DAT   : Long                                 (oak     ) **"},
        {"DAT", "PDOAK.DAT   : Long                                 (DAT     ) "},
        {"PDOAK.DAT", "PDOAK.DAT   : Long                                 (PDOAK.DAT) "},
        {"PDOAK.DATX", "PDOAK.DAT   : Long                                 (PDOAK.DATX) **"},
        {" \tOAK \t", "PDOAK.DAT   : Long                                 (OAK     ) "},
        {"K.D", "PDOAK.DAT   : Long                                 (K.D     ) "},
        {"PINE", "PDOAK.DAT   : Long                                 (PINE    ) **"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.short_name);
        put("PDOAK.DAT", Writer().name_data(c.short_name, "Long").bytes());
        EXPECT_EQ(listing(list_door_styles),
                  std::string("\r\n\r\n*** Door Styles ***\r\n"
                              "Filename      Long name                            Short name\r\n") +
                      c.line + "\r\n");
    }
}

TEST_F(ListFilesTest, CategoryWithoutFilesWritesItsTitleOnly) {
    make_dir("PCDIR.DAT");  // directories are not listed
    put("XC1.DAT", Writer().name_data("XC1", "Other pattern").bytes());
    int result = -2;
    EXPECT_EQ(listing(list_cabinet_parms, &result), "\r\n\r\n*** CABINET PARM FILES ***\r\n");
    EXPECT_EQ(result, 0);
}

TEST_F(ListFilesTest, EveryGroupCategoryUsesItsPattern) {
    put("A.MGR", Writer().name_data("A", "Molding").bytes());
    put("B.FGR", Writer().name_data("B", "Floor").bytes());
    put("C.WGR", Writer().name_data("C", "Window").bytes());
    put("D.DGR", Writer().name_data("D", "Door").bytes());
    struct Case {
        int (*list)(DosFile*);
        const char* title;
        const char* line;
    } cases[] = {
        {list_moldings, "MOLDING FILES", "A.MGR       : Molding"},
        {list_floor_panels, "FLOOR PANEL FILES", "B.FGR       : Floor  "},
        {list_windows, "WINDOWS", "C.WGR       : Window "},
        {list_entry_doors, "ENTRY DOORS", "D.DGR       : Door   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        int result = 0;
        std::string text = listing(c.list, &result);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(text.rfind(std::string("\r\n\r\n*** ") + c.title + " ***\r\n", 0), 0u);
        EXPECT_NE(text.find(c.line), std::string::npos);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);  // title, header, one file
    }
}

TEST_F(ListFilesTest, WriterWithoutReportWritesNothingAndListsSafely) {
    put("PDOAK.DAT", Writer().name_data("OAK", "Long").bytes());
    DoorStyleCategory category(nullptr);
    write_section_title(&category, "Door Styles");
    write_line(&category, "text");
    EXPECT_EQ(list_files(&category), 1);
}

}  // namespace
