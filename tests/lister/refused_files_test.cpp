// Files the system refuses: the report that cannot be created, and catalog
// files that cannot be opened.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/clib/dos_stdio.h"
#include "tests/lister/lister_fixture.h"
#include "tests/support/path_refusing_dos.h"
#include "tests/support/tagged_writer.h"

namespace {

using tagged::Writer;

class RefusedFilesTest : public ListerTest {
  protected:
    void SetUp() override {
        ListerTest::SetUp();
        refusing_ = std::make_unique<PathRefusingDos>(&drives());
        g_platform->dos = refusing_.get();
    }
    std::unique_ptr<PathRefusingDos> refusing_;
};

TEST_F(RefusedFilesTest, ReportThatCannotBeCreatedEndsWithStatus255) {
    put("PMATRIAL.DAT", Writer().record(-60, "m").bytes());
    refusing_->refuse_create("DRAVELIN.TXT");
    int clears = console().clear_count();
    EXPECT_EQ(run({"DET"}), 255);
    const std::string& out = console().output();
    const std::string message = "Unable to open DRAVELIN.TXT for output.";
    ASSERT_GE(out.size(), message.size());
    EXPECT_EQ(out.substr(out.size() - message.size()), message);  // no line end after it
    EXPECT_EQ(console().clear_count(), clears + 1);
    EXPECT_EQ(out.find("The file you just saw"), std::string::npos);
    EXPECT_FALSE(report_exists());
}

TEST_F(RefusedFilesTest, FileThatCannotBeOpenedIsReportedByThePathFound) {
    put("PDA.DAT", Writer().name_data("A", "First").bytes());
    put("PDB.DAT", Writer().name_data("B", "Refused").bytes());
    put("PDC.DAT", Writer().name_data("C", "Third").bytes());
    put("LIBRARY/SINK/S.APL", Writer().name_data("S", "Sink").bytes());
    refusing_->refuse_open("PDB.DAT");
    refusing_->refuse_open("LIBRARY\\SINK\\S.APL");
    ASSERT_EQ(run({"DET"}), 0);
    std::string text = report();
    EXPECT_NE(text.find("*** Door Styles ***\r\n"
                        "Filename      Long name                            Short name\r\n"
                        "PDA.DAT     : First                                (A       ) \r\n"
                        "ERROR: can't read PDB.DAT\r\n"
                        "PDC.DAT     : Third                                (C       ) \r\n"),
              std::string::npos);
    EXPECT_NE(text.find("   Path: LIBRARY\\SINK\r\n"
                        "Filename      Long name                            Short name\r\n"
                        "ERROR: can't read LIBRARY\\SINK\\S.APL\r\n"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 14), "End of list.\r\n");
}

}  // namespace
