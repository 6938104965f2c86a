// The main window's Find command, the Find window's keys and its waiting
// while a modal dialog holds the main window, and the calendar's bold days:
// the days with an entry, which the calendar asks for month by month and is
// told again whenever the entries change.
#include "app/DiaryDlg.h"

#include <string>

#include "data/diary/DayState.h"
#include "data/reading/Tags.h"
#include "dialogs/FindDlg.h"
#include "platform/SystemCaseFold.h"

void CDiaryDlg::OnFind() {
    if (!m_pFindDlg)
        m_pFindDlg = std::make_unique<CFindDlg>(this, *this);
    m_pFindDlg->Present();
}

std::vector<FoundEntry> CDiaryDlg::FindInDiary(const CString& words) {
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    m_nFoundAtChange = ChangeCount();
    return reading::FindWords(*this, words.Str(), SystemCaseFold);
}

void CDiaryDlg::ShowFoundEntry(const FoundEntry& found, const CString& words) {
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    if (found.IsTodo()) {
        OnTodo();
        return;
    }
    SelectDay(found.day, found.month, found.year);

    ::SetActiveWindow(m_hWnd);
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_pEdit->m_hWnd), TRUE);
    // The match the search found, unless the diary has changed since; then
    // the entry as it is now.
    const CString text = GetEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    const PhraseMatch match =
        ChangeCount() == m_nFoundAtChange
            ? found.match
            : reading::WordsFinder(words.Str(), SystemCaseFold).FindIn(text.Str());
    if (!match.Found()) {
        m_pEdit->SendMessage(EM_SETSEL, 0, 0);
        return;
    }
    // The edit counts in UTF-16 units.
    const std::string_view all = text.Str();
    const size_t begin = Utf16Length(all.substr(0, match.begin));
    const size_t end = begin + Utf16Length(all.substr(match.begin, match.end - match.begin));
    m_pEdit->SendMessage(EM_SETSEL, begin, static_cast<LPARAM>(end));
    m_pEdit->SendMessage(EM_SCROLLCARET);
}

void CDiaryDlg::RefreshDayState() {
    if (!m_pCalendar)
        return;
    SYSTEMTIME range[2] = {};
    const int count = static_cast<int>(
        m_pCalendar->SendMessage(MCM_GETMONTHRANGE, GMR_DAYSTATE, reinterpret_cast<LPARAM>(range)));
    if (count <= 0)
        return;
    // A locked diary shows no bold days.
    const std::vector<uint32_t> masks =
        m_bLocked ? std::vector<uint32_t>(static_cast<size_t>(count), 0)
                  : EntryDaysOfMonths(*this, range[0].wMonth, range[0].wYear, count);
    m_dayStates.assign(masks.begin(), masks.end());
    m_pCalendar->SendMessage(MCM_SETDAYSTATE, static_cast<WPARAM>(count),
                             reinterpret_cast<LPARAM>(m_dayStates.data()));
}

void CDiaryDlg::OnGetDayState(NMHDR* header, LRESULT* result) {
    NMDAYSTATE* const request = reinterpret_cast<NMDAYSTATE*>(header);
    const std::vector<uint32_t> masks =
        m_bLocked ? std::vector<uint32_t>(static_cast<size_t>(request->cDayState), 0)
                  : EntryDaysOfMonths(*this, request->stStart.wMonth, request->stStart.wYear,
                                      request->cDayState);
    m_dayStates.assign(masks.begin(), masks.end());
    // The calendar reads the answer from this array once the call returns.
    request->prgDayState = m_dayStates.data();
    *result = 0;
}

void CDiaryDlg::EnableFindWindow(BOOL enable) {
    if (m_pFindDlg && m_pFindDlg->m_hWnd)
        ::EnableWindow(m_pFindDlg->m_hWnd, enable);
}

bool CDiaryDlg::TranslateFindKeys(MSG* msg, bool inFind) {
    if (m_hAccel && ::TranslateAcceleratorW(m_hWnd, m_hAccel, msg))
        return true;
    // The Find window's keys: Tab, Enter, Esc and the mnemonics.
    return inFind && ::IsDialogMessageW(m_pFindDlg->m_hWnd, msg);
}
