// The day's entry: the calendar and the edit bound to it (the text is
// stored under the day it shows when the day changes or the edit loses the
// focus), the one way a command selects a day, Today and the To-Do list.
#include "app/DiaryDlg.h"

#include "data/diary/Dates.h"
#include "dialogs/TodoDlg.h"

void CDiaryDlg::ShowSelectedEntry() {
    if (m_bLocked)
        return;
    SYSTEMTIME selected = {};
    m_pCalendar->SendMessage(MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&selected));
    const short day = static_cast<short>(selected.wDay);
    const short month = static_cast<short>(selected.wMonth);
    const short year = static_cast<short>(selected.wYear);
    SetDlgItemTextUtf8(IDC_ENTRY_EDIT, GetEntry(day, month, year));
    m_nCurDay = day;
    m_nCurMonth = month;
    m_nCurYear = year;
    NameEntryEdit();
    RefreshDayState();
}

void CDiaryDlg::CommitEntry(short day, short month, short year) {
    // The locked edit is empty, not the entry.
    if (m_bLocked)
        return;
    CString text;
    GetDlgItemTextUtf8(IDC_ENTRY_EDIT, text);
    const unsigned long long changes = ChangeCount();
    if (text.GetLength() == 0)
        RemoveEntry(day, month, year);
    else
        SetEntry(day, month, year, text);
    if (ChangeCount() != changes)
        NoteChange();
    RefreshDayState();
}

void CDiaryDlg::SelectDay(short day, short month, short year) {
    SYSTEMTIME selected = {};
    selected.wYear = static_cast<WORD>(year);
    selected.wMonth = static_cast<WORD>(month);
    selected.wDay = static_cast<WORD>(day);
    selected.wDayOfWeek = static_cast<WORD>(DayOfWeek(day, month, year));
    m_pCalendar->SendMessage(MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&selected));
    ShowSelectedEntry();
}

void CDiaryDlg::OnSelChangeCalendar(NMHDR*, LRESULT* result) {
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    ShowSelectedEntry();
    *result = 0;
}

void CDiaryDlg::OnKillFocusEntryEdit() {
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    RefreshEntryAfterCommit();
}

void CDiaryDlg::OnChangeEntryEdit() {
    if (m_bLocked)
        return;
    DropHalfCharacterAtLimit(::GetDlgItem(m_hWnd, IDC_ENTRY_EDIT));
    NoteChange();
}

void CDiaryDlg::RefreshEntryAfterCommit() {
    SYSTEMTIME selected = {};
    m_pCalendar->SendMessage(MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&selected));
    if (selected.wDay == static_cast<WORD>(m_nCurDay) &&
        selected.wMonth == static_cast<WORD>(m_nCurMonth) &&
        selected.wYear == static_cast<WORD>(m_nCurYear)) {
        // Setting the same text again would move the caret and the scroll
        // position to the start, and lose the edit's undo.
        CString shown;
        GetDlgItemTextUtf8(IDC_ENTRY_EDIT, shown);
        if (shown == GetEntry(m_nCurDay, m_nCurMonth, m_nCurYear))
            return;
    }
    ShowSelectedEntry();
}

void CDiaryDlg::OnToday() {
    SYSTEMTIME now;
    AfxGetLocalTime(&now);
    m_pCalendar->SendMessage(MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&now));
    ShowSelectedEntry();
}

void CDiaryDlg::OnTodo() {
    CTodoDlg dialog(*this, this);
    dialog.m_onChange = [this] { NoteChange(); };
    m_pOpenTodo = &dialog;
    dialog.DoModal();
    m_pOpenTodo = nullptr;
    NoteChange();
}
