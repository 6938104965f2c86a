// When the armed alarm is due: the rule the clock tick applies, free of any
// window so that it is tested on its own.
#pragma once

#include "data/diary/AlarmRecord.h"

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

// The alarm armed from the diary's alarm record: the record as parsed, and
// whether its alert is still to come.
class ArmedAlarm {
public:
    // Arms from the record's text at the clock's minute now. No record, or
    // the flag 1, leaves nothing pending; any other flag arms it.
    void Arm(const CString& record, const ClockMinute& now);
    // One tick of the clock: true when the alert is due now. It is then
    // spent, so the ticks while its box is open raise no second one.
    bool Tick(const ClockMinute& now);

    bool IsPending() const { return m_pending; }
    const AlarmRecord& Record() const { return m_record; }

private:
    AlarmRecord m_record;
    bool m_pending = false;
    // The minute of the last tick, or of the arming before the first.
    ClockMinute m_previousTick;
};
