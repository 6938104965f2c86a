// The main window driven through its real controls: calendar clicks, typed
// text, focus changes and keys.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "tests/win/MainWindowFixture.h"

namespace {

// Compares year, month and day only, so a clock value with a time of day, such as 5 March 2002
// 09:30, still matches the calendar's selection for that date.
bool SameDay(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

// The fixture for tests that want the window already open. A fatal failure inside Open returns
// from Open alone, but googletest skips the test body once SetUp has recorded one, so the tests
// can use calendar and edit without checking them.
class MainWindow : public LiveMainWindow {
protected:
    void SetUp() override {
        // The settings must be reset before the window is made; otherwise it would start with
        // whatever an earlier test left, the splash screen included.
        LiveMainWindow::SetUp();
        Open();
    }
};

TEST_F(MainWindow, OpensOnTodayWithAnEmptyUnmodifiedDiary) {
    const SYSTEMTIME today = *fake::now;
    EXPECT_TRUE(SameDay(CalendarSelection(calendar), today));
    EXPECT_EQ(WindowText(edit), "");
    EXPECT_FALSE(dlg.m_bModified);
    EXPECT_EQ(WindowText(dlg.m_hWnd), "A Tamsel Diary");
    EXPECT_EQ(GetFocus(), calendar);
}

TEST_F(MainWindow, TextTypedUnderOneDateStaysWithItWhenAnotherIsPicked) {
    const SYSTEMTIME fifth = fake::MakeTime(2002, 3, 5);
    const SYSTEMTIME seventh = fake::MakeTime(2002, 3, 7);
    const SYSTEMTIME eighth = fake::MakeTime(2002, 4, 8);
    // SetEntry takes day, month, year, while MakeTime takes year, month, day.
    dlg.SetEntry(8, 4, 2002, "eighth of April");

    ASSERT_TRUE(ClickCalendarDay(calendar, fifth));
    TypeInEdit("Hi there");
    // The edit still has the focus here, so the pick itself must store the text, and under the day
    // being left rather than the one arrived at.
    ASSERT_TRUE(ClickCalendarDay(calendar, seventh));
    EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "Hi there");
    EXPECT_EQ(WindowText(edit), "");
    EXPECT_TRUE(dlg.m_bModified);

    ASSERT_TRUE(ClickCalendarDay(calendar, eighth));
    EXPECT_EQ(WindowText(edit), "eighth of April");
    ASSERT_TRUE(ClickCalendarDay(calendar, fifth));
    EXPECT_EQ(WindowText(edit), "Hi there");
    // 7 March was shown but nothing was typed there, so passing through it must not leave it with
    // the text of 5 March.
    EXPECT_EQ(dlg.GetEntry(7, 3, 2002), "");
}

TEST_F(MainWindow, LeavingTheEditStoresWhatItHolds) {
    const SYSTEMTIME today = *fake::now;
    const short d = static_cast<short>(today.wDay);
    const short m = static_cast<short>(today.wMonth);
    const short y = static_cast<short>(today.wYear);
    struct Case {
        const char* name;
        const char* stored; // the entry before
        const char* typed;  // typed after selecting all, or null to leave it
        const char* expected;
        BOOL modified;
    };
    // An empty typed string clears the edit and types nothing, whereas null leaves the edit
    // untouched. Each "\r" is an Enter key, which the edit holds as "\r\n", so two of them are
    // stored as four characters.
    const Case cases[] = {
        {"blanks are an entry", "", "   ", "   ", TRUE},
        {"line breaks are an entry", "", "\r\r", "\r\n\r\n", TRUE},
        {"emptied edit removes the entry", "old", "", "", TRUE},
        {"unchanged text", "same", nullptr, "same", FALSE},
        {"no entry and nothing typed", "", nullptr, "", FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.ClearEntries();
        if (*c.stored)
            dlg.SetEntry(d, m, y, c.stored);
        // The edit still shows the previous row's text until the stored entry is loaded into it.
        // The flag is reset only after this, so that what the last check sees comes from the edit
        // and from leaving it.
        dlg.ShowSelectedEntry();
        dlg.m_bModified = FALSE;
        SetFocus(edit);
        Pump();
        if (c.typed) {
            SendMessageA(edit, EM_SETSEL, 0, -1);
            SendMessageA(edit, WM_CLEAR, 0, 0);
            TypeText(edit, c.typed);
        }
        LeaveEdit();
        EXPECT_EQ(dlg.GetEntry(d, m, y), c.expected);
        EXPECT_EQ(WindowText(edit), c.expected);
        EXPECT_EQ(dlg.m_bModified, c.modified);
    }
}

// Leaving the edit stores its text but leaves the edit alone: the caret,
// the scroll position and the undo stay where the user left them.
TEST_F(MainWindow, TheCaretStaysWhereTheUserLeftIt) {
    TypeInEdit("Dear diary, today I");
    DWORD start = 0, end = 0;
    LeaveEdit();
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The typed text has 19 characters, and equal start and end mean a bare caret after the last
    // one, with nothing selected. Setting the edit's text again on leaving would move the caret to
    // 0 and empty the undo buffer.
    EXPECT_EQ(start, 19u);
    EXPECT_EQ(end, 19u);
    EXPECT_NE(SendMessageA(edit, EM_CANUNDO, 0, 0), 0);
    SetFocus(edit);
    Pump();
    TypeText(edit, " went out");
    EXPECT_EQ(WindowText(edit), "Dear diary, today I went out");

    // A long entry scrolled to its end stays scrolled.
    std::string lines;
    for (int i = 0; i < 60; ++i)
        lines += "line\r\n";
    TypeText(edit, lines);
    const LRESULT firstLine = SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
    // Proves that the 60 lines really scrolled the edit; with a first line of 0 the comparison
    // below would hold even if the position had been lost.
    EXPECT_GT(firstLine, 0);
    LeaveEdit();
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), firstLine);
}

TEST_F(MainWindow, UnchangedEditKeepsAnEarlierModifiedFlag) {
    // Stands for a change made before the edit was entered: a commit that finds nothing new may
    // leave the flag alone but must not clear it.
    dlg.m_bModified = TRUE;
    SetFocus(edit);
    Pump();
    LeaveEdit();
    EXPECT_TRUE(dlg.m_bModified);
}

TEST_F(MainWindow, EditTakesAtMost4095Characters) {
    // Pastes 4095 + 905 = 5000 characters, of which 4095 must remain; the entry stored on leaving
    // must then have the same length, not cut any shorter.
    ExpectEditStopsAt(edit, 4095);
    LeaveEdit();
    const SYSTEMTIME today = *fake::now;
    EXPECT_EQ(dlg.GetEntry(today.wDay, today.wMonth, today.wYear).GetLength(), 4095);
}

TEST_F(MainWindow, TodayMovesCalendarAndEditToTheClocksDate) {
    fake::now = fake::MakeTime(2002, 3, 5, 9, 30);
    dlg.SetEntry(5, 3, 2002, "today's text");
    dlg.ShowSelectedEntry(); // the window opened on today
    ASSERT_TRUE(ClickCalendarDay(calendar, fake::MakeTime(2001, 7, 10)));
    TypeInEdit("July");
    // The button has to store "July" under 10 July 2001 before it moves the date, or the text
    // would be lost or land on 5 March.
    SendMessageA(GetDlgItem(dlg.m_hWnd, IDC_TODAY), BM_CLICK, 0, 0);
    Pump();
    EXPECT_TRUE(SameDay(CalendarSelection(calendar), *fake::now));
    EXPECT_EQ(WindowText(edit), "today's text");
    EXPECT_EQ(dlg.GetEntry(10, 7, 2001), "July");
    EXPECT_EQ(dlg.m_nCurDay, 5);
    EXPECT_EQ(dlg.m_nCurMonth, 3);
    EXPECT_EQ(dlg.m_nCurYear, 2002);
}

TEST_F(MainWindow, EscAndEnterEndTheWindowAfterTheLastCommit) {
    struct Case {
        const char* name;
        bool keyInEdit; // Esc in the edit; Enter where no control takes it
        WPARAM key;
        INT_PTR result;
    };
    const Case cases[] = {{"Esc in the edit", true, VK_ESCAPE, IDCANCEL},
                          {"Enter on the calendar", false, VK_RETURN, IDOK}};
    const SYSTEMTIME today = *fake::now;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first row uses the window SetUp opened. Each row destroys its window at the end, so
        // the next one opens another, which also renews the calendar and edit handles.
        if (!dlg.m_hWnd)
            Open();
        dlg.m_bModified = FALSE;
        TypeInEdit(c.name);
        // With Esc the focus is still in the edit, so ending the window must do the commit; with
        // Enter, leaving the edit has already done it.
        if (!c.keyInEdit)
            LeaveEdit();
        PressKey(dlg.m_hWnd, GetFocus(), c.key);
        EXPECT_TRUE(dlg.IsEnded());
        EXPECT_EQ(dlg.GetModalResult(), c.result);
        EXPECT_FALSE(IsWindowVisible(dlg.m_hWnd));
        EXPECT_EQ(dlg.GetEntry(today.wDay, today.wMonth, today.wYear), c.name);
        EXPECT_TRUE(dlg.m_bModified);
        dlg.DestroyWindow();
    }
}

TEST_F(MainWindow, SystemMenuEndsWithOurCommandsAndAboutUnderASeparator) {
    const HMENU menu = GetSystemMenu(dlg.m_hWnd, FALSE);
    const int count = GetMenuItemCount(menu);
    // Nine items and the separator above them make ten, which keeps position from going below 0.
    // With 17 items, the nine are read at 16 down to 8 and the separator is expected at 7.
    ASSERT_GE(count, 10);
    struct Item {
        const char* text;
        UINT id;
    };
    // From the last item up: About stays last.
    const Item items[] = {{"&About Diary...", IDM_ABOUTBOX},
                          {"T&heme", static_cast<UINT>(-1)}, // a submenu
                          {"&Password...", IDM_PASSWORD},
                          {"&Versions...", IDM_VERSIONS},
                          {"&Import...", IDM_IMPORT},
                          {"&Export...", IDM_EXPORT},
                          {"S&tatistics...", IDM_STATISTICS},
                          {"On This &Day...\tCtrl+Shift+D", IDM_ON_THIS_DAY},
                          {"&Find...\tCtrl+F", IDM_FIND}};
    int position = count - 1;
    for (const Item& item : items) {
        char text[64] = "";
        GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, item.text);
        // GetMenuItemID returns -1 for an item that opens a submenu, hence the id given for the
        // theme item.
        EXPECT_EQ(GetMenuItemID(menu, position), item.id);
        --position;
    }
    EXPECT_TRUE(GetMenuState(menu, position, MF_BYPOSITION) & MF_SEPARATOR);
}

// The letter after '&' of an item's text, in upper case; 0 when it has none.
char MenuLetter(HMENU menu, int position) {
    char text[64] = "";
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    // "T&heme" gives 'H'. An '&' at the very end of the text has no letter after it and counts as
    // none.
    const char* const amp = strchr(text, '&');
    return amp && amp[1] ? static_cast<char>(toupper(static_cast<unsigned char>(amp[1]))) : 0;
}

// A letter two items share chooses neither by a key press: the system's own
// items (Restore, Move, Size, Minimize, Maximize, Close) must not take ours.
TEST_F(MainWindow, ExportAndFindHaveLettersOfTheirOwnOnTheSystemMenu) {
    const HMENU menu = GetSystemMenu(dlg.m_hWnd, FALSE);
    const int count = GetMenuItemCount(menu);
    for (const UINT id : {static_cast<UINT>(IDM_EXPORT), static_cast<UINT>(IDM_FIND),
                          static_cast<UINT>(IDM_VERSIONS), static_cast<UINT>(IDM_ON_THIS_DAY),
                          static_cast<UINT>(IDM_STATISTICS), static_cast<UINT>(IDM_IMPORT),
                          static_cast<UINT>(IDM_PASSWORD)}) {
        int ours = -1;
        for (int i = 0; i < count; ++i)
            if (GetMenuItemID(menu, i) == id)
                ours = i;
        ASSERT_GE(ours, 0) << id;
        const char letter = MenuLetter(menu, ours);
        // Items without a letter, such as separators, also yield 0, so a missing letter would seem
        // to clash with them below.
        ASSERT_NE(letter, 0) << id;
        for (int i = 0; i < count; ++i) {
            if (i != ours) {
                EXPECT_NE(MenuLetter(menu, i), letter) << "item " << id << " and item at " << i;
            }
        }
    }
}

TEST_F(MainWindow, F1OpensNothing) {
    SetFocus(edit);
    Pump();
    HELPINFO help = {sizeof help, HELPINFO_WINDOW, IDC_ENTRY_EDIT, edit, 0, {0, 0}};
    // Handled, so the system does not pass it on to open any help.
    EXPECT_EQ(SendMessageA(dlg.m_hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&help)), TRUE);
    Pump(50);
    EXPECT_TRUE(fake::messageBoxes.empty());
    EXPECT_EQ(GetForegroundWindow(), dlg.m_hWnd);
}

TEST_F(MainWindow, TheClockTickMovesTheTodayMarker) {
    // The message is sent directly, so the test moves the clock without waiting for a real timer.
    fake::now = fake::MakeTime(2003, 6, 14);
    SendMessageA(dlg.m_hWnd, WM_TIMER, IDT_CLOCK, 0);
    SYSTEMTIME marker = {};
    SendMessageA(calendar, MCM_GETTODAY, 0, reinterpret_cast<LPARAM>(&marker));
    EXPECT_TRUE(SameDay(marker, *fake::now));
}

// The real modal loop: a user types and presses Esc while the window runs.
TEST(MainWindowModal, EscInTheRunningWindowCommitsTheTextAndEndsIt) {
    // There is no fixture here, because DoModal makes the window itself; the settings are prepared
    // as LiveMainWindow does.
    DeleteSettingsKey();
    WriteRawSetting("SplashScreen", "FALSE");
    CDiaryDlg modal;
    MainWindowGuard guard(modal);
    theApp.m_pMainWnd = &modal;
    // Queued before DoModal and run inside its loop. The window handle is read within the action
    // because no window exists yet at this point.
    RunInModalLoop([&] {
        const HWND edit = GetDlgItem(modal.m_hWnd, IDC_ENTRY_EDIT);
        SetFocus(edit);
        TypeText(edit, "typed last");
        // Posted, not sent: a sent key would go straight to the edit's window procedure and bypass
        // the message loop under test.
        PostMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 1);
    });
    EXPECT_EQ(modal.DoModal(), IDCANCEL);
    const SYSTEMTIME today = *fake::now;
    EXPECT_EQ(modal.GetEntry(today.wDay, today.wMonth, today.wYear), "typed last");
    EXPECT_TRUE(modal.m_bModified);
    EXPECT_EQ(modal.m_hWnd, nullptr);
}

} // namespace
