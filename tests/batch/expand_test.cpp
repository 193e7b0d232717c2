// The replacements in a line: parameters after SHIFT, variables of the
// batch programs and of the host, %%, and lone percent signs.
#include "batch/expand.h"

#include <cstring>

#include "batch/environment.h"
#include "batch/interpreter.h"
#include "tests/batch/batch_fixture.h"

namespace {

using batch_test::BatchTest;

TEST_F(BatchTest, ExpandLine) {
    static BatchSession session;
    batch_session_init(&session);
    ASSERT_EQ(batch_env_set(&session, "target", "C:\\DESIGN"), 0);
    ASSERT_EQ(batch_env_set(&session, "HIDDEN", ""), 0);
    p.host.set_env("HIDDEN", "host value");
    p.host.set_env("SHOWN", "host");
    static BatchFrame frame;
    ASSERT_TRUE(setup_frame(&frame, "C:\\INSTALL2.BAT", "INSTALL2", "A:  B"));
    struct Case {
        const char* line;
        const char* expanded;
    };
    const Case cases[] = {
        {"COPY %1\\*.* %TARGET%", "COPY A:\\*.* C:\\DESIGN"},
        {"%0 %2 %3 %9.", "INSTALL2 B  ."},
        {"100%% %Target%%SHOWN%", "100% C:\\DESIGNhost"},
        {"[%HIDDEN%] [%NONE%]", "[] []"},  // SET NAME= hides the host's value
        {"50% off", "50 off"},
        {"%", ""},
    };
    for (const Case& one : cases) {
        char text[BATCH_LINE_SIZE];
        expand_line(&session, &frame, one.line, text, sizeof text);
        EXPECT_STREQ(text, one.expanded) << one.line;
    }
    frame.shift = 1;
    char text[BATCH_LINE_SIZE];
    expand_line(&session, &frame, "%0 %1 %2", text, sizeof text);
    EXPECT_STREQ(text, "A: B ");
    char small[8];
    expand_line(&session, &frame, "%TARGET%", small, sizeof small);
    EXPECT_STREQ(small, "C:\\DESI");
    EXPECT_STREQ(batch_env_get(&session, "SHOWN"), "host");
    EXPECT_EQ(batch_env_get(&session, "HIDDEN"), nullptr);
}

}  // namespace
