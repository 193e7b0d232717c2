// A report that cannot be written whole (a full disk, a failing close) is
// a failure: one console line, no viewer, no closing text, status 255.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "tests/lister/lister_fixture.h"
#include "tests/support/dos_doubles.h"
#include "tests/support/tagged_writer.h"

namespace {

using tagged::Writer;

// A layer that fails the writes or the close of one file: the handle that
// the create of DRAVELIN.TXT gave. The failing write gives its result (a
// short write lands as many bytes as it counts), every later one finds the
// disk full.
class ReportFaultDos : public dos::ForwardingDos {
  public:
    using dos::ForwardingDos::ForwardingDos;
    int create(const char* path) override {
        int handle = dos::ForwardingDos::create(path);
        if (std::string(path) == "DRAVELIN.TXT") report_ = handle;
        return handle;
    }
    long write(int handle, const void* buffer, unsigned long count) override {
        if (handle != report_ || write_from_ == 0 || ++writes_ < write_from_)
            return dos::ForwardingDos::write(handle, buffer, count);
        // The disk is full from then on.
        if (writes_ > write_from_) return dos::ERR_DISK_FULL;
        if (write_result_ <= 0) return write_result_;
        unsigned long part = static_cast<unsigned long>(write_result_);
        return dos::ForwardingDos::write(handle, buffer, part < count ? part : count);
    }
    int close(int handle) override {
        int closed = dos::ForwardingDos::close(handle);
        if (handle == report_ && fail_close_) return dos::ERR_WRITE_FAULT;
        return closed;
    }

    int write_from_ = 0;  // the report's write that fails first (0: none)
    long write_result_ = 0;
    bool fail_close_ = false;

  private:
    int report_ = -1;
    int writes_ = 0;
};

const char UNABLE[] = "Unable to write DRAVELIN.TXT.\n";

class ReportFaultsTest : public ListerTest {
  protected:
    void SetUp() override {
        ListerTest::SetUp();
        host().set_date(1993, 5, 7);
        put("PMATRIAL.DAT", Writer().record(-60, "m").bytes());
        // Enough door styles for a report of several stream blocks.
        for (int k = 0; k < 250; ++k) {
            std::string name = "PD" + std::to_string(k);
            put(name + ".DAT",
                Writer().name_data(name, "Door style number " + std::to_string(k)).bytes());
        }
    }
};

TEST_F(ReportFaultsTest, AReportNotWrittenWholeEndsWithStatus255) {
    // The report as it is without a fault.
    ASSERT_EQ(run({"DET"}), 0);
    const std::string whole = report();
    ASSERT_GT(whole.size(), 3 * 4096u);
    ASSERT_EQ(whole.substr(whole.size() - 14), "End of list.\r\n");

    struct Case {
        const char* what;
        int write_from;
        long result;
        bool fail_close;
        size_t on_disk;  // bytes of the report that reach the file
    };
    const Case cases[] = {
        {"disk full at the first block", 1, dos::ERR_DISK_FULL, false, 0},
        {"disk full at the third block", 3, dos::ERR_DISK_FULL, false, 2 * 4096},
        {"a short write", 2, 100, false, 4096 + 100},
        {"a write of nothing", 1, 0, false, 0},
        {"the close fails", 0, 0, true, whole.size()},
    };
    for (const Case& c : cases) {
        ReportFaultDos layer(&drives());
        layer.write_from_ = c.write_from;
        layer.write_result_ = c.result;
        layer.fail_close_ = c.fail_close;
        g_platform->dos = &layer;
        console().clear_output();
        int clears = console().clear_count();
        EXPECT_EQ(run({"DET"}), 255) << c.what;
        g_platform->dos = &drives();
        // The banner, the screen cleared, then the one line.
        const std::string& out = console().output();
        ASSERT_GE(out.size(), sizeof UNABLE - 1) << c.what;
        EXPECT_EQ(out.substr(out.size() - (sizeof UNABLE - 1)), UNABLE) << c.what;
        EXPECT_EQ(out.find("DRAVELIN.EXE (v1.0"), 0u) << c.what;
        EXPECT_EQ(out.find("Please Stand By"), std::string::npos) << c.what;
        EXPECT_EQ(out.find("The file you just saw"), std::string::npos) << c.what;
        EXPECT_EQ(console().clear_count(), clears + 1) << c.what;
        EXPECT_FALSE(host_exists(root() + "/REVIEW.$$$")) << c.what;
        // What reached the disk: the report as far as it was written.
        EXPECT_EQ(report(), whole.substr(0, c.on_disk)) << c.what;
    }
}

}  // namespace
