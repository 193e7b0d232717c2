// The natural order of numbered names.
#include "platform/core/natural_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Reduces a result to -1, 0 or 1, so the table depends only on the sign of natural_compare and not
// on its size.
int sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

// The first differing run decides: "/srv/set9/disk1" comes first because 9 is less than 10.
// Leading zeros add no value, so "disk00010" is 10 and follows "disk9".
TEST(NaturalOrder, ComparesRunsOfDigitsByValue) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"disk2", "disk10", -1},
        {"disk10", "disk2", 1},
        {"disk9.img", "disk10.img", -1},
        {"disk1", "disk1", 0},
        {"disk", "disk1", -1},
        {"disk02", "disk2", -1},  // equal by value: byte order decides
        {"disk2", "disk02", 1},
        {"disk2b", "disk2a", 1},
        {"a10b2", "a10b10", -1},
        {"/srv/set9/disk1", "/srv/set10/disk1", -1},
        {"diskA", "disk1", 1},  // bytes where no digits meet
        {"disk00010", "disk9", 1},
        {"d99999999999999999999", "d100000000000000000000", -1},  // beyond any integer
        {"", "a", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sign(dos::natural_compare(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
}

TEST(NaturalOrder, SortsADiskSetAsPeopleNumberIt) {
    std::vector<std::string> names = {"disk10", "disk1.img", "disk2", "disk11", "disk3.img"};
    // The strict "< 0" makes equal names compare false, as std::sort requires.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return dos::natural_compare(a.c_str(), b.c_str()) < 0;
    });
    // By plain bytes "disk10" would come before "disk2"; here the number is settled before any
    // ".img" counts.
    EXPECT_EQ(names,
              (std::vector<std::string>{"disk1.img", "disk2", "disk3.img", "disk10", "disk11"}));
}

}  // namespace
