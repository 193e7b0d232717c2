// A scratch drive C: (and A:) over a temporary directory, the in-memory
// console, and batch programs written there and run by the command
// processor.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "platform/clib/con_io.h"
#include "tests/support/test_platform.h"

namespace batch_test {

class BatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        a_ = p.map_drive('A');
        c_ = p.map_drive('C');
        ASSERT_NE(p.drives(), nullptr) << p.problem();
        con_set_input_end_key(27);
    }
    void TearDown() override {
        while (con_poll_key() >= 0) {
        }
    }

    // A file below the root of C: (host path with '/').
    void put(const std::string& below_c, const std::string& bytes) {
        ASSERT_TRUE(write_file(c_ + "/" + below_c, bytes));
    }
    std::string get(const std::string& below_c) { return read_file(c_ + "/" + below_c); }
    bool there(const std::string& below_c) { return host_exists(c_ + "/" + below_c); }

    // Writes the lines as C:\<name> (DOS line ends).
    void batch(const std::string& name, const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        put(name, text);
    }
    // Runs T.BAT made of the lines; the console output in out.
    int run(const std::vector<std::string>& lines, const char* params = "") {
        batch("T.BAT", lines);
        p.console.clear_output();
        int level = batch_run("", "T.BAT", params);
        out = p.console.output();
        return level;
    }

    TestPlatform p;
    std::string a_;
    std::string c_;
    std::string out;
};

}  // namespace batch_test
