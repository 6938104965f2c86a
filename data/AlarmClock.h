// When the armed alarm is due: the rule the clock tick applies, free of any
// window so that it is tested on its own.
#pragma once

// A local time to the minute, in the clock's own numbers.
struct ClockMinute {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
};

// Orders by year, month, day, hour, minute: <0, 0 or >0 like strcmp.
int CompareMinutes(const ClockMinute& a, const ClockMinute& b);

// Whether the alert comes at the tick at `now`. It does inside the armed
// minute; and once after it, at the first tick past the minute, when the
// tick before (or the arming, for the first tick) came before the minute, so
// that a sleep or a clock set forward does not lose it. An alarm whose
// minute had passed when it was armed fires only inside its minute. A date
// no calendar holds never fires.
bool IsAlarmDue(const ClockMinute& alarm, const ClockMinute& previousTick, const ClockMinute& now);
