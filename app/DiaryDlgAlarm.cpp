// The main window's alarm: arming it from the alarm record, the "Alarm .."
// button, and the clock tick that raises the alert.
#include "app/DiaryDlg.h"

#include "data/AlarmRecord.h"
#include "dialogs/AlarmDlg.h"

namespace {

ClockMinute MinuteOf(const SYSTEMTIME& time) {
    return {time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute};
}

} // namespace

void CDiaryDlg::ArmAlarm() {
    // An alarm whose minute has passed by now is not caught up with later.
    SYSTEMTIME now;
    AfxGetLocalTime(&now);
    m_previousTick = MinuteOf(now);
    const CString record = GetEntry(kAlarmKey, kAlarmKey, kPseudoYear);
    if (record.GetLength() == 0) {
        m_bAlarmDisabled = 1;
        return;
    }
    const AlarmRecord alarm = ParseAlarmRecord(record);
    m_nAlarmDay = alarm.day;
    m_nAlarmMonth = alarm.month;
    m_nAlarmYear = alarm.year;
    m_nAlarmHour = alarm.hour;
    m_nAlarmMinute = alarm.minute;
    // Taken as it stands: any digit but 1 arms the alarm.
    m_bAlarmDisabled = alarm.flag;
    m_strAlarmMessage = alarm.message;
}

void CDiaryDlg::OnAlarm() {
    CAlarmDlg dialog(*this, this);
    dialog.DoModal();
    // What the dialog stored is what is armed from now on.
    ArmAlarm();
}

void CDiaryDlg::OnTimer(UINT_PTR) {
    SYSTEMTIME now;
    AfxGetLocalTime(&now);
    // The today marker follows the clock on every tick.
    m_pCalendar->SendMessage(MCM_SETTODAY, 0, reinterpret_cast<LPARAM>(&now));

    const ClockMinute previous = m_previousTick;
    m_previousTick = MinuteOf(now);
    if (m_bAlarmDisabled == 1)
        return;
    const ClockMinute alarm = {m_nAlarmYear, m_nAlarmMonth, m_nAlarmDay, m_nAlarmHour,
                               m_nAlarmMinute};
    if (IsAlarmDue(alarm, previous, m_previousTick)) {
        // Disabled before the box shows: the ticks that arrive while it is
        // open must not raise a second one.
        m_bAlarmDisabled = 1;
        AfxMessageBoxUtf8(m_strAlarmMessage, MB_SYSTEMMODAL | MB_ICONWARNING);
    }
}
