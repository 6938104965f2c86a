// The idle lock's setting as the registry may hold it.
#include <gtest/gtest.h>

#include "settings/LockMinutes.h"

TEST(LockMinutes, StoredTextGivesMinutesOrTheDefault) {
    struct Case {
        const char* stored;
        int minutes;
    };
    const Case cases[] = {
        {"", 10}, // never set
        {"0", 0}, // never lock
        {"1", 1},
        {"25", 25},
        {"007", 7},
        {"10080", 10080}, // a week, the longest
        {"10081", 10},    // past it
        {"99999999999999999999", 10},
        {"-5", 10},
        {"+5", 10},
        {"abc", 10},
        {"5x", 10},
        {" 5", 10},
        {"5 ", 10},
        {"1.5", 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseLockMinutes(c.stored), c.minutes) << '"' << c.stored << '"';
}

TEST(LockMinutes, WrittenMinutesReadBack) {
    for (const int minutes : {0, 1, 10, 10080})
        EXPECT_EQ(ParseLockMinutes(FormatLockMinutes(minutes)), minutes);
}
