/*
 * Reports once that an armed alarm's minute has come, from ticks that may skip minutes. Arm parses
 * the record and sets the starting point; each Tick then tests the span since the one before it,
 * so Arm has to come first.
 */
#include "data/diary/AlarmClock.h"

#include "data/diary/Dates.h"

namespace {

int Compare(int a, int b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool IsCalendarMinute(const ClockMinute& t) {
    return IsRealDay(t.day, t.month, t.year) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
           t.minute <= 59;
}

} // namespace

int CompareMinutes(const ClockMinute& a, const ClockMinute& b) {
    if (const int c = Compare(a.year, b.year))
        return c;
    if (const int c = Compare(a.month, b.month))
        return c;
    if (const int c = Compare(a.day, b.day))
        return c;
    if (const int c = Compare(a.hour, b.hour))
        return c;
    return Compare(a.minute, b.minute);
}

bool IsAlarmDue(const ClockMinute& alarm, const ClockMinute& previousTick, const ClockMinute& now) {
    if (!IsCalendarMinute(alarm))
        return false;
    if (CompareMinutes(alarm, now) == 0)
        return true;
    // Catches an alarm that fell between two ticks: with ticks at 10:00 and 10:05, one at 10:03 is
    // due. When the clock was set back the span is empty, and only the equality above can match.
    return CompareMinutes(previousTick, alarm) < 0 && CompareMinutes(alarm, now) < 0;
}

void ArmedAlarm::Arm(const CString& record, const ClockMinute& now) {
    m_previousTick = now;
    m_record = record.IsEmpty() ? AlarmRecord() : ParseAlarmRecord(record);
    m_pending = !record.IsEmpty() && m_record.flag != 1;
}

bool ArmedAlarm::Tick(const ClockMinute& now) {
    const ClockMinute previous = m_previousTick;
    // Moves on even when nothing is due, so that the next span starts here.
    m_previousTick = now;
    const ClockMinute alarm = {m_record.year, m_record.month, m_record.day, m_record.hour,
                               m_record.minute};
    if (!m_pending || !IsAlarmDue(alarm, previous, now))
        return false;
    m_pending = false;
    return true;
}
