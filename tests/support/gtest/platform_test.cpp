#include "tests/support/gtest/platform_test.h"

void put_host_file(const std::string& host_path, const std::string& bytes) {
    ASSERT_TRUE(write_file(host_path, bytes)) << host_path;
}

void put_host_dir(const std::string& host_path) {
    ASSERT_TRUE(make_host_dir(host_path)) << host_path;
}

void put_host_mtime(const std::string& host_path, int64_t seconds, long nanoseconds) {
    ASSERT_TRUE(set_host_mtime(host_path, seconds, nanoseconds)) << host_path;
}

std::string file_or_missing(const std::string& host_path) {
    if (!host_exists(host_path)) return "<missing " + host_path + ">";
    return read_file(host_path);
}

void PlatformTest::SetUp() {
    if (drives_asked_) {
        ASSERT_NE(test_platform_.drives(), nullptr) << test_platform_.problem();
    }
}
