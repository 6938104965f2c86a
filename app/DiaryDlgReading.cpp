// Reading the diary back: On This Day, which lists the selected day's
// entries of earlier years in the Find window, and "Diary Statistics",
// whose heat map goes to a day in this window and whose tags open Find.
#include "app/DiaryDlg.h"

#include <functional>
#include <string>

#include "data/diary/Dates.h"
#include "data/reading/DiaryStatistics.h"
#include "data/reading/OnThisDay.h"
#include "dialogs/StatisticsDlg.h"
#include "platform/SystemCaseFold.h"

namespace {

// The dialog's way to a day, answered by the window.
class DayGoer : public CStatisticsTarget {
public:
    explicit DayGoer(std::function<void(short, short, short)> go) : m_go(std::move(go)) {}
    void GoToDay(short day, short month, short year) override { m_go(day, month, year); }

private:
    std::function<void(short, short, short)> m_go;
};

long long Today() {
    SYSTEMTIME now;
    AfxGetLocalTime(&now);
    return DayNumber(now.wDay, now.wMonth, now.wYear);
}

} // namespace

void CDiaryDlg::OnOnThisDay() {
    if (m_bLocked)
        return;
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    std::vector<FoundEntry> found;
    std::vector<std::string> lines;
    bool earlierYears = false;
    for (const reading::DayBack& back :
         reading::OnThisDay(*this, m_nCurDay, m_nCurMonth, m_nCurYear)) {
        found.push_back({back.day, back.month, back.year, PhraseMatch(), back.line});
        lines.push_back(reading::DayBackText(back));
        earlierYears |= back.ago == reading::DayBack::Ago::Years;
    }
    if (!earlierYears)
        lines.push_back(reading::kNothingOnThisDay);
    m_nFoundAtChange = ChangeCount();
    if (!m_pFindDlg)
        m_pFindDlg = std::make_unique<CFindDlg>(this, *this);
    m_pFindDlg->PresentList(reading::OnThisDayTitle(m_nCurDay, m_nCurMonth), std::move(found),
                            std::move(lines));
}

void CDiaryDlg::OnStatistics() {
    if (m_bLocked)
        return;
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    DayGoer goer([this](short day, short month, short year) {
        // As a pick in the calendar: the text typed goes to its own day first.
        CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
        SelectDay(day, month, year);
    });
    CStatisticsDlg dialog(reading::GatherStatistics(*this, Today(), SystemCaseFold), m_nCurDay,
                          m_nCurMonth, m_nCurYear, Today(), goer, this);
    const INT_PTR result = dialog.DoModal();
    if (result == IDC_STATS_TAGS && !m_bLocked) {
        if (!m_pFindDlg)
            m_pFindDlg = std::make_unique<CFindDlg>(this, *this);
        m_pFindDlg->PresentFinding(dialog.ChosenTag().c_str());
    }
}
