// The main window as a Windows user expects it: keys for the commands,
// tooltips that name them, a tab order that follows the screen, names that
// a screen reader speaks, and a layout that follows the screen's scale.
#include "app/DiaryDlg.h"

#include <string>

#include "data/diary/Dates.h"

namespace {

// The buttons whose tooltip names their key.
struct ButtonTip {
    int button;
    UINT text;
};
const ButtonTip kButtonTips[] = {
    {IDC_NEW, IDS_TIP_NEW},         {IDC_LOAD, IDS_TIP_LOAD},   {IDC_SAVE, IDS_TIP_SAVE},
    {IDC_SAVE_AS, IDS_TIP_SAVE_AS}, {IDC_TODAY, IDS_TIP_TODAY},
};

CString LoadResourceString(UINT id) {
    char text[256] = "";
    ::LoadStringA(AfxGetInstanceHandle(), id, text, sizeof text);
    return CString(text);
}

} // namespace

void CDiaryDlg::SetUpKeysAndNames() {
    m_hMainKeys = ::LoadAcceleratorsA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDR_MAIN_KEYS));

    // Alarm stands left of About on the screen, so Tab reaches it first.
    ::SetWindowPos(::GetDlgItem(m_hWnd, IDC_ALARM), ::GetDlgItem(m_hWnd, IDC_SETTINGS), 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    if (m_toolTips.Create(m_hWnd)) {
        for (const ButtonTip& tip : kButtonTips)
            m_toolTips.Add(::GetDlgItem(m_hWnd, tip.button), LoadResourceString(tip.text));
    }

    AfxSetAccessibleName(m_pCalendar->m_hWnd, "Calendar, days with entries in bold");
    m_dpiLayout.Attach(m_hWnd);
}

bool CDiaryDlg::TranslateMainKeys(MSG* msg) {
    return m_hMainKeys && ::TranslateAcceleratorW(m_hWnd, m_hMainKeys, msg);
}

void CDiaryDlg::NameEntryEdit() {
    const std::string name = "Entry for " + LongDate(m_nCurDay, m_nCurMonth, m_nCurYear);
    AfxSetAccessibleName(m_pEdit->m_hWnd, name.c_str());
}

void CDiaryDlg::OnKeyNew() {
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    OnNew();
}

void CDiaryDlg::OnKeyLoad() {
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    OnLoad();
}

void CDiaryDlg::OnKeySave() {
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    OnSave();
}

void CDiaryDlg::OnKeySaveAs() {
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    OnSaveAs();
}

void CDiaryDlg::OnKeyToday() {
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    OnToday();
}

void CDiaryDlg::OnKeyPreviousEntry() {
    StepToEntry(StepDirection::Previous);
}

void CDiaryDlg::OnKeyNextEntry() {
    StepToEntry(StepDirection::Next);
}

void CDiaryDlg::StepToEntry(StepDirection direction) {
    // The text typed under the current day counts: it may be the entry
    // stepped from, or the one stepped back to.
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    const std::optional<EntryDay> found =
        NeighbourEntryDay(*this, m_nCurDay, m_nCurMonth, m_nCurYear, direction);
    if (found)
        SelectDay(found->day, found->month, found->year);
}

void CDiaryDlg::OnDpiChanged(WPARAM dpi, LPARAM suggested) {
    m_dpiLayout.Apply(LOWORD(dpi), reinterpret_cast<const RECT*>(suggested));
    // The calendar measured its days in the old font: it is told again which
    // of them are bold.
    RefreshDayState();
}

void CDiaryDlg::OnSysColorChange() {
    // Only top-level windows hear of it; the common controls (the calendar
    // above all, which draws the bold days) take their colours from the
    // system again when told.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        ::SendMessageW(child, WM_SYSCOLORCHANGE, 0, 0);
}
