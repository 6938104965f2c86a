// The rule that tells whether the armed alarm is due at a clock tick.
#include <gtest/gtest.h>

#include "data/diary/AlarmClock.h"

namespace {

ClockMinute At(int year, int month, int day, int hour, int minute) {
    return {year, month, day, hour, minute};
}

TEST(AlarmClock, DueInsideItsMinuteAndOnceAfterATickThatJumpedOverIt) {
    const ClockMinute alarm = At(2002, 3, 7, 9, 5);
    struct Case {
        const char* name;
        ClockMinute previous; // the tick before, or the arming
        ClockMinute now;
        bool due;
    };
    const Case cases[] = {
        {"the tick before the minute", At(2002, 3, 7, 9, 4), At(2002, 3, 7, 9, 4), false},
        {"inside the minute", At(2002, 3, 7, 9, 4), At(2002, 3, 7, 9, 5), true},
        {"inside the minute, armed in it", At(2002, 3, 7, 9, 5), At(2002, 3, 7, 9, 5), true},
        {"a sleep over the minute", At(2002, 3, 7, 9, 4), At(2002, 3, 7, 11, 30), true},
        {"the clock set forward a year", At(2002, 3, 7, 9, 4), At(2003, 1, 1, 0, 0), true},
        {"a jump over a month's end", At(2002, 2, 28, 23, 59), At(2002, 3, 8, 0, 0), true},
        {"armed after the minute", At(2002, 3, 7, 9, 6), At(2002, 3, 7, 9, 7), false},
        {"the tick after the one inside", At(2002, 3, 7, 9, 5), At(2002, 3, 7, 9, 6), false},
        {"the clock set back past it", At(2002, 3, 8, 0, 0), At(2002, 3, 7, 9, 0), false},
        {"a day later at the same time", At(2002, 3, 7, 9, 6), At(2002, 3, 8, 9, 5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsAlarmDue(alarm, c.previous, c.now), c.due);
    }
}

// Records of damaged files hold dates no clock shows: they never fire, not
// even when a tick jumps past where they would sort.
TEST(AlarmClock, DatesNoCalendarHoldsNeverFire) {
    const ClockMinute before = At(2001, 1, 1, 0, 0);
    const ClockMinute after = At(2004, 1, 1, 0, 0);
    const ClockMinute cases[] = {
        At(2002, 3, 0, 9, 5), At(2002, 3, 32, 9, 5), At(2002, 4, 31, 9, 5), At(2002, 2, 29, 9, 5),
        At(2002, 0, 7, 9, 5), At(2002, 13, 7, 9, 5), At(2002, 3, 7, 24, 0), At(2002, 3, 7, 9, 60),
        At(0, 3, 7, 9, 5),    At(2002, 3, 7, -1, 5),
    };
    for (const ClockMinute& alarm : cases) {
        SCOPED_TRACE(testing::Message() << alarm.day << "/" << alarm.month << "/" << alarm.year
                                        << " " << alarm.hour << ":" << alarm.minute);
        EXPECT_FALSE(IsAlarmDue(alarm, before, after));
    }
    EXPECT_TRUE(IsAlarmDue(At(2004, 2, 29, 9, 5), before, At(2004, 3, 1, 0, 0))); // a leap day
}

} // namespace

namespace {

// Arming reads the record as it stands: any flag but 1 arms it, and the
// alert comes once.
TEST(ArmedAlarm, ArmsFromTheRecordAndRaisesTheAlertOnce) {
    const ClockMinute before = At(2002, 3, 7, 9, 0);
    struct Case {
        const char* record;
        bool pending;
    };
    const Case cases[] = {
        {"", false},
        {"07032002090511Dentist", false}, // disabled
        {"07032002090510Dentist", true},
        {"07032002090572Dentist", true}, // constant 7, flag 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        ArmedAlarm alarm;
        alarm.Arm(c.record, before);
        EXPECT_EQ(alarm.IsPending(), c.pending);
        EXPECT_EQ(alarm.Tick(At(2002, 3, 7, 9, 5)), c.pending);
        EXPECT_FALSE(alarm.Tick(At(2002, 3, 7, 9, 5)));
        EXPECT_FALSE(alarm.IsPending());
    }
    ArmedAlarm alarm;
    alarm.Arm("07032002090510Dentist", before);
    EXPECT_EQ(alarm.Record().message, "Dentist");
    EXPECT_EQ(alarm.Record().hour, 9);
}

// The arming counts as the first tick: an alarm armed after its minute (an
// old record in the file opened at the start) never comes, however the
// clock moves on; one armed before it comes at the first tick past it.
TEST(ArmedAlarm, TheArmingIsTheTickBeforeTheFirst) {
    struct Case {
        const char* name;
        ClockMinute armed;
        ClockMinute firstTick;
        bool due;
    };
    const Case cases[] = {
        {"armed a minute after", At(2002, 3, 7, 9, 6), At(2002, 3, 7, 9, 7), false},
        {"armed a year after", At(2003, 3, 7, 9, 6), At(2003, 3, 7, 9, 6), false},
        {"armed before, first tick after", At(2002, 3, 7, 9, 0), At(2002, 3, 7, 9, 30), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArmedAlarm alarm;
        alarm.Arm("07032002090510Dentist", c.armed);
        EXPECT_EQ(alarm.Tick(c.firstTick), c.due);
    }
}

} // namespace
