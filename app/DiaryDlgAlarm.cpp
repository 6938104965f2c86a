// The main window's alarm: arming it from the alarm record, the "Alarm .."
// button, and the clock tick that raises the alert.
#include "app/DiaryDlg.h"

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
    m_alarm.Arm(GetEntry(kAlarmKey, kAlarmKey, kPseudoYear), MinuteOf(now));
}

void CDiaryDlg::OnAlarm() {
    CAlarmDlg dialog(*this, this);
    dialog.m_onChange = [this] { NoteChange(); };
    m_pOpenAlarm = &dialog;
    dialog.DoModal();
    m_pOpenAlarm = nullptr;
    NoteChange();
    // What the dialog stored is what is armed from now on.
    ArmAlarm();
}

void CDiaryDlg::OnClockTick() {
    SYSTEMTIME now;
    AfxGetLocalTime(&now);
    // The today marker follows the clock on every tick.
    m_pCalendar->SendMessage(MCM_SETTODAY, 0, reinterpret_cast<LPARAM>(&now));

    if (!m_alarm.Tick(MinuteOf(now)))
        return;
    // A locked diary shows nothing it holds: the alarm's time alone.
    if (m_bLocked) {
        CString time;
        time.Format("%02d:%02d", m_alarm.Record().hour, m_alarm.Record().minute);
        AfxMessageBoxUtf8(time, MB_SYSTEMMODAL | MB_ICONWARNING);
        return;
    }
    AfxMessageBoxUtf8(m_alarm.Record().message, MB_SYSTEMMODAL | MB_ICONWARNING);
}
