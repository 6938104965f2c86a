// Clean Up through the real main window, with the clock standing on a
// chosen day and the question answered by the test.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/win/MainWindowFixture.h"

namespace {

// Fills a diary with entries on both sides of a fixed day, presses the real Clean Up button and
// checks which entries are left, where the calendar stands, what the edit shows and whether the
// diary counts as modified. The answer to the question must be in place before the click, because
// the message box is answered while the click is still being handled.
class CleanUp : public LiveMainWindow {
protected:
    void SetUp() override {
        LiveMainWindow::SetUp();
        // One minute before midnight, so that a test can let the day change while the question is
        // open.
        fake::now = fake::MakeTime(2002, 3, 5, 23, 59); // a Tuesday
        Open();
        // The dates catch a comparison in the wrong order: 31.12.2001 has a larger day and month
        // than 5.3.2002 but is earlier, and 1.1.2003 has smaller ones but is later.
        for (const auto& e : {std::make_tuple(1, 1, 1999), std::make_tuple(31, 12, 2001),
                              std::make_tuple(28, 2, 2002), std::make_tuple(4, 3, 2002),
                              std::make_tuple(5, 3, 2002), std::make_tuple(6, 3, 2002),
                              std::make_tuple(1, 1, 2003)})
            dlg.SetEntry(std::get<0>(e), std::get<1>(e), std::get<2>(e), "entry");
        // The alarm and to-do list sit in the same list under the year 9999, and must outlive the
        // purge.
        dlg.SetEntry(97, 97, 9999, "01012000120010old alarm");
        dlg.SetEntry(98, 98, 9999, "todo");
        dlg.ShowSelectedEntry(); // the edit shows the stored entry of today
        dlg.m_bModified = FALSE;
    }
    void ClickCleanUp(int answer) {
        // Captured by value, since the stored lambda outlives this call.
        fake::answerMessageBox = [answer](const fake::MessageBoxCall&) { return answer; };
        SendMessageA(GetDlgItem(dlg.m_hWnd, IDC_CLEANUP), BM_CLICK, 0, 0);
        Pump();
    }
};

TEST_F(CleanUp, NoChangesNothing) {
    const SYSTEMTIME earlier = fake::MakeTime(2001, 12, 31);
    ASSERT_TRUE(ClickCalendarDay(calendar, earlier));
    ClickCleanUp(IDNO);
    ASSERT_EQ(fake::messageBoxes.size(), 1u);
    EXPECT_EQ(fake::messageBoxes[0].text, "Delete All Entries Before Tuesday 5th March 2002 ?");
    EXPECT_EQ(fake::messageBoxes[0].type, static_cast<UINT>(MB_ICONQUESTION | MB_YESNO));
    EXPECT_EQ(dlg.GetEntry(1, 1, 1999), "entry");
    // The year shows that the calendar stayed, as today's text is "entry" too.
    EXPECT_EQ(CalendarSelection(calendar).wYear, 2001);
    EXPECT_EQ(WindowText(edit), "entry");
    EXPECT_FALSE(dlg.m_bModified);
}

TEST_F(CleanUp, YesRemovesEveryEarlierDateAndShowsToday) {
    // Text just typed under an earlier date is committed when the button
    // takes the focus, and then purged with the rest.
    ASSERT_TRUE(ClickCalendarDay(calendar, fake::MakeTime(2002, 2, 10)));
    SetFocus(edit);
    Pump();
    TypeText(edit, "typed before");
    ClickCleanUp(IDYES);
    for (const auto& gone :
         {std::make_tuple(1, 1, 1999), std::make_tuple(31, 12, 2001), std::make_tuple(28, 2, 2002),
          std::make_tuple(10, 2, 2002), std::make_tuple(4, 3, 2002)})
        EXPECT_EQ(dlg.GetEntry(std::get<0>(gone), std::get<1>(gone), std::get<2>(gone)), "");
    // Today itself is kept: only strictly earlier dates go.
    EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "entry");
    EXPECT_EQ(dlg.GetEntry(6, 3, 2002), "entry");
    EXPECT_EQ(dlg.GetEntry(1, 1, 2003), "entry");
    EXPECT_EQ(dlg.GetEntry(97, 97, 9999), "01012000120010old alarm");
    EXPECT_EQ(dlg.GetEntry(98, 98, 9999), "todo");
    const SYSTEMTIME shown = CalendarSelection(calendar);
    EXPECT_EQ(shown.wYear, 2002);
    EXPECT_EQ(shown.wMonth, 3);
    EXPECT_EQ(shown.wDay, 5);
    EXPECT_EQ(WindowText(edit), "entry");
    EXPECT_EQ(dlg.m_nCurDay, 5);
    EXPECT_TRUE(dlg.m_bModified);
}

TEST_F(CleanUp, NothingBeforeTodayMovesTheCalendarButKeepsTheFlag) {
    ClickCleanUp(IDYES); // removes the earlier entries
    dlg.m_bModified = FALSE;
    // Starts from another year, so that the return to 2002 can be seen.
    ASSERT_TRUE(ClickCalendarDay(calendar, fake::MakeTime(2003, 1, 1)));
    ClickCleanUp(IDYES);
    EXPECT_FALSE(dlg.m_bModified);
    EXPECT_EQ(CalendarSelection(calendar).wYear, 2002);
    EXPECT_EQ(dlg.GetEntry(1, 1, 2003), "entry");
}

TEST_F(CleanUp, OneReadingOfTheClockServesQuestionCalendarAndPurge) {
    // Midnight passes while the question is open.
    fake::answerMessageBox = [](const fake::MessageBoxCall&) {
        // A second reading after this would purge 5 March or select the 6th.
        fake::now = fake::MakeTime(2002, 3, 6, 0, 0);
        return IDYES;
    };
    // Clicked directly, because ClickCleanUp would replace the answer set above.
    SendMessageA(GetDlgItem(dlg.m_hWnd, IDC_CLEANUP), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "entry");
    EXPECT_EQ(CalendarSelection(calendar).wDay, 5);
}

} // namespace
