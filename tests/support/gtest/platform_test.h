// The GoogleTest side of the tests' support library: a fixture base that
// owns a TestPlatform built from options, and host-file steps that fail the
// running test (naming the path) when the file system refuses them.
//
//   class ViewerTest : public PlatformTest {
//     protected:
//       ViewerTest() : PlatformTest(TestPlatformOptions().with_drives("C").with_heap(64 * 1024)) {}
//   };
//   TEST_F(ViewerTest, ...) { put_host_file(test_platform_.drive('C') + "/A.TXT", "x"); ... }
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/host_files.h"
#include "tests/support/program_exit.h"
#include "tests/support/test_platform.h"

// write_file, make_host_dir and set_host_mtime as steps of a test.
void put_host_file(const std::string& host_path, const std::string& bytes);
void put_host_dir(const std::string& host_path);
void put_host_mtime(const std::string& host_path, int64_t seconds, long nanoseconds);
// The file's bytes, or "<missing PATH>" when there is no such file (so a
// missing file never compares equal to an empty one).
std::string file_or_missing(const std::string& host_path);

class PlatformTest : public ::testing::Test {
  protected:
    explicit PlatformTest(const TestPlatformOptions& options = {})
        : test_platform_(options),
          drives_asked_(!options.drives.empty() || !options.changers.empty()) {}
    // With drives asked for, fails the test when their mapping has a problem.
    void SetUp() override;

    TestPlatform test_platform_;

  private:
    bool drives_asked_;
};

// A PlatformTest with drive C mapped on a directory of its own, c_.
class DriveCTest : public PlatformTest {
  protected:
    DriveCTest()
        : PlatformTest(TestPlatformOptions().with_drives("C")), c_(test_platform_.drive('C')) {}

    std::string c_;
};

// A fixture base with a new directory of its own under $TMPDIR (root_),
// removed with everything in it after the test. A fixture's own SetUp calls
// this one first.
class TempDirTest : public ::testing::Test {
  protected:
    explicit TempDirTest(const char* prefix) : prefix_(prefix) {}
    void SetUp() override {
        root_ = make_temp_dir(prefix_);
        ASSERT_FALSE(root_.empty()) << "cannot make a temporary directory " << prefix_;
    }
    void TearDown() override {
        if (!root_.empty()) remove_host_tree(root_);
    }

    std::string root_;

  private:
    std::string prefix_;
};
