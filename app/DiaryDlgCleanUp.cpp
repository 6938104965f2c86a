// Clean Up: after the user confirms, every dated entry before today goes.
#include "app/DiaryDlg.h"

#include "data/diary/CleanUp.h"

void CDiaryDlg::OnCleanUp() {
    // One reading of the clock names the day in the question, in the
    // calendar and in the purge, even if midnight passes while it is asked.
    SYSTEMTIME today;
    AfxGetLocalTime(&today);
    const CString question =
        CleanUpQuestion(today.wDayOfWeek, today.wDay, today.wMonth, today.wYear);
    if (AfxMessageBox(question, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    m_pCalendar->SendMessage(MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&today));
    ShowSelectedEntry();
    PurgeEntriesBefore(*this, today.wDay, today.wMonth, today.wYear);
    RefreshDayState();
    NoteChange();
}
