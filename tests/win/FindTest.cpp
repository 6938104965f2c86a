// Find and the calendar's bold days through the real windows: the Find
// window opened by Ctrl+F and the system menu, searches, jumps to the
// found days, and the day state the calendar is given and asked for.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/DpiLayout.h"
#include "platform/WideText.h"
#include "tests/win/DiaryWindowFixture.h"
#include "tests/win/FakeSeams.h"

namespace {

const char* const kFindCaption = "Find In Diary";

// Holds Ctrl down for the thread's key state while it lives.
class CtrlHeld {
public:
    CtrlHeld() {
        GetKeyboardState(m_saved);
        BYTE held[256];
        GetKeyboardState(held);
        held[VK_CONTROL] = held[VK_LCONTROL] = 0x80;
        SetKeyboardState(held);
    }
    ~CtrlHeld() { SetKeyboardState(m_saved); }
    CtrlHeld(const CtrlHeld&) = delete;
    CtrlHeld& operator=(const CtrlHeld&) = delete;

private:
    BYTE m_saved[256];
};

std::vector<std::string> ListLines(HWND list) {
    std::vector<std::string> lines;
    const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        std::string line(static_cast<size_t>(SendMessageA(list, LB_GETTEXTLEN, i, 0)), '\0');
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&line[0]));
        lines.push_back(line);
    }
    return lines;
}

// A window's text as the program holds texts, in UTF-8.
std::string Utf8Text(HWND hwnd) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, &text[0], static_cast<int>(text.size()))));
    return Utf8FromWide(text);
}

class Find : public DiaryWindowTest {
protected:
    // Ctrl+F on a control of the program, as the running loop hands it on.
    void PressCtrlF(HWND target) {
        const CtrlHeld ctrl;
        MSG down = {target, WM_KEYDOWN, 'F', 0x00210001, 0, {}};
        EXPECT_TRUE(dlg.PreTranslateMessage(&down));
        Pump();
    }
    HWND OpenFind() {
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_FIND, 0);
        Pump();
        find = FindOwnWindow(kFindCaption);
        return find;
    }
    // Types the words over the old ones and clicks Find.
    void Search(const char* words) {
        const HWND wordsEdit = GetDlgItem(find, IDC_FIND_WORDS);
        SetWindowTextA(wordsEdit, "");
        TypeText(wordsEdit, words);
        ClickButton(find, IDOK);
    }
    HWND List() const { return GetDlgItem(find, IDC_FIND_LIST); }
    std::string CountLine() const { return WindowText(GetDlgItem(find, IDC_FIND_COUNT)); }

    HWND find = nullptr;
};

TEST_F(Find, CtrlFAndTheMenuItemOpenOneFindWindow) {
    SetFocus(edit);
    Pump();
    PressCtrlF(edit);
    find = FindOwnWindow(kFindCaption);
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(GetWindow(find, GW_OWNER), dlg.m_hWnd);
    EXPECT_EQ(GetActiveWindow(), find);
    const HWND words = GetDlgItem(find, IDC_FIND_WORDS);
    EXPECT_EQ(GetFocus(), words);
    EXPECT_TRUE(IsWindowEnabled(dlg.m_hWnd)); // modeless: the main window stays in use

    TypeText(words, "harbour");
    SetFocus(edit); // back to the main window, then Find again from the menu
    Pump();
    ASSERT_EQ(OpenFind(), GetParent(words));
    DWORD begin = 1;
    DWORD end = 0;
    SendMessageA(words, EM_GETSEL, reinterpret_cast<WPARAM>(&begin),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(begin, 0u);
    EXPECT_EQ(end, 7u);
    EXPECT_EQ(GetFocus(), words);
    PressCtrlF(words); // Ctrl+F inside the Find window changes nothing
    EXPECT_EQ(CountOwnWindows(kFindCaption), 1);

    // Esc closes it; the next Ctrl+F shows it again with the same words.
    PressKey(find, words, VK_ESCAPE);
    EXPECT_FALSE(IsWindowVisible(find));
    EXPECT_EQ(GetActiveWindow(), dlg.m_hWnd);
    PressCtrlF(calendar);
    EXPECT_TRUE(IsWindowVisible(find));
    EXPECT_EQ(WindowText(words), "harbour");
    EXPECT_EQ(CountOwnWindows(kFindCaption), 1);

    // It goes with the main window.
    dlg.DestroyWindow();
    EXPECT_FALSE(IsWindow(find));
}

TEST_F(Find, ListsTheFoundDaysInDateOrderWithTheirCount) {
    // Days other than the clock's today, which the edit shows and each
    // search stores.
    dlg.SetEntry(13, 12, 2025, "Morning.\r\nWalked by the Harbour wall.");
    dlg.SetEntry(8, 4, 2003, "harbour");
    dlg.SetEntry(9, 4, 2003, "nothing here");
    dlg.SetEntry(98, 98, 9999, "ring the HARBOUR master");
    dlg.SetEntry(97, 97, 9999, "0503200212001harbour alarm");
    ASSERT_NE(OpenFind(), nullptr);

    struct Case {
        const char* words;
        const char* count;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"HARBOUR",
         "2 days found",
         {"Tuesday 8 April 2003: harbour", "Saturday 13 December 2025: Walked by the Harbour wall.",
          "To-Do List: ring the HARBOUR master"}},
        {"the harbour wall",
         "1 day found",
         {"Saturday 13 December 2025: Walked by the Harbour wall."}},
        {"kestrel", "No entries found", {}},
        {"master", "0 days found", {"To-Do List: ring the HARBOUR master"}},
        {"", "No entries found", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        Search(c.words);
        EXPECT_EQ(CountLine(), c.count);
        EXPECT_EQ(ListLines(List()), c.lines);
        // With lines found the list has the keys and its first line chosen.
        EXPECT_EQ(GetFocus(), GetDlgItem(find, c.lines.empty() ? IDC_FIND_WORDS : IDC_FIND_LIST));
        EXPECT_EQ(SendMessageA(List(), LB_GETCURSEL, 0, 0), c.lines.empty() ? LB_ERR : 0);
    }
}

TEST_F(Find, ChoosingALineShowsTheDayWithTheMatchSelected) {
    std::string longEntry;
    for (int line = 0; line < 60; ++line)
        longEntry += "line " + std::to_string(line) + "\r\n";
    const std::string text = longEntry + "At last the Kestrel came.";
    dlg.SetEntry(8, 4, 2003, "a kestrel");
    dlg.SetEntry(20, 7, 2003, CString(text));
    // The edit counts UTF-16 units: 2 for the emoji, 1 for the accented letter.
    dlg.SetEntry(9, 9, 2003, "caf\xC3\xA9 \xF0\x9F\x98\x80 kestrel");
    ASSERT_NE(OpenFind(), nullptr);
    Search("KESTREL");
    ASSERT_EQ(ListLines(List()).size(), 3u);

    struct Case {
        const char* name;
        int line;
        bool doubleClick; // else Enter on the list
        SYSTEMTIME day;
        size_t begin;
    };
    const Case cases[] = {
        {"double click on the second line", 1, true, fake::MakeTime(2003, 7, 20),
         text.find("Kestrel")},
        {"Enter on the first line", 0, false, fake::MakeTime(2003, 4, 8), 2},
        {"after an accent and an emoji", 2, false, fake::MakeTime(2003, 9, 9), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetForegroundWindow(find);
        SetFocus(List());
        SendMessageA(List(), LB_SETCURSEL, c.line, 0);
        Pump();
        if (c.doubleClick) {
            RECT item;
            SendMessageA(List(), LB_GETITEMRECT, c.line, reinterpret_cast<LPARAM>(&item));
            const LPARAM at = MAKELPARAM(item.left + 5, (item.top + item.bottom) / 2);
            SendMessageA(List(), WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageA(List(), WM_LBUTTONUP, 0, at);
            SendMessageA(List(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
            SendMessageA(List(), WM_LBUTTONUP, 0, at);
        } else {
            PressKey(find, List(), VK_RETURN);
        }
        Pump();
        const SYSTEMTIME shown = CalendarSelection(calendar);
        EXPECT_EQ(shown.wYear, c.day.wYear);
        EXPECT_EQ(shown.wMonth, c.day.wMonth);
        EXPECT_EQ(shown.wDay, c.day.wDay);
        EXPECT_EQ(Utf8Text(edit), dlg.GetEntry(c.day.wDay, c.day.wMonth, c.day.wYear).Str());
        DWORD begin = 0;
        DWORD end = 0;
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&begin),
                     reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(begin, c.begin);
        EXPECT_EQ(end, c.begin + 7);
        EXPECT_EQ(GetFocus(), edit);
        EXPECT_EQ(GetActiveWindow(), dlg.m_hWnd);
        EXPECT_TRUE(IsWindowVisible(find));
        // The match on the sixty-first line is scrolled into view.
        EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0) > 0, c.line == 1);
    }
}

// The match the search found serves the jump only while the diary is as
// it was then; an entry changed since is searched again.
TEST_F(Find, AnEntryChangedSinceTheSearchIsSelectedWhereTheWordsAreNow) {
    dlg.SetEntry(8, 4, 2003, "a kestrel");
    ASSERT_NE(OpenFind(), nullptr);
    Search("kestrel");
    ASSERT_EQ(ListLines(List()).size(), 1u);
    dlg.SetEntry(8, 4, 2003, "then a kestrel");
    SetForegroundWindow(find);
    SetFocus(List());
    PressKey(find, List(), VK_RETURN);
    Pump();
    DWORD begin = 0;
    DWORD end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&begin), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(begin, 7u);
    EXPECT_EQ(end, 14u);
}

// The list scrolls sideways as far as its widest line reaches, measured in
// the characters it shows, not in the bytes of their UTF-8.
TEST_F(Find, TheListScrollsAsFarAsItsWidestLineIsWide) {
    std::string text = "kestrel ";
    for (int i = 0; i < 40; ++i)
        text += "\xE6\x97\xA5"; // U+65E5
    dlg.SetEntry(8, 4, 2003, CString(text));
    ASSERT_NE(OpenFind(), nullptr);
    Search("kestrel");
    ASSERT_EQ(ListLines(List()).size(), 1u);

    const std::wstring line = WideFromUtf8(FoundEntryText(dlg.FindInDiary("kestrel")[0]));
    const HDC dc = GetDC(List());
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(List(), WM_GETFONT, 0, 0)));
    SIZE size = {};
    GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(List(), dc);
    // A margin of 4 pixels at 100%.
    EXPECT_EQ(SendMessageA(List(), LB_GETHORIZONTALEXTENT, 0, 0),
              size.cx + MulDiv(4, static_cast<int>(WindowDpi(List())), 96));
}

TEST_F(Find, TextTypedJustBeforeTheSearchIsFound) {
    SetFocus(edit);
    Pump();
    TypeText(edit, "A heron at dusk");
    // The Find window opens from the menu while the edit keeps its text
    // unstored, and its Find button is pressed without a focus change.
    ASSERT_NE(OpenFind(), nullptr);
    SetWindowTextA(GetDlgItem(find, IDC_FIND_WORDS), "HERON");
    SendMessageA(find, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(find, IDOK)));
    Pump();
    EXPECT_EQ(CountLine(), "1 day found");
    const SYSTEMTIME today = *fake::now;
    EXPECT_EQ(dlg.GetEntry(today.wDay, today.wMonth, today.wYear), "A heron at dusk");
    ASSERT_EQ(ListLines(List()).size(), 1u);
    EXPECT_NE(ListLines(List())[0].find(": A heron at dusk"), std::string::npos);
}

TEST_F(Find, ChoosingTheTodoLineOpensTheTodoList) {
    dlg.SetEntry(98, 98, 9999, "milk\r\nbread");
    ASSERT_NE(OpenFind(), nullptr);
    Search("bread");
    ASSERT_EQ(ListLines(List()), (std::vector<std::string>{"To-Do List: bread"}));
    bool opened = false;
    RunInModalLoop([&] {
        const HWND todo = FindOwnWindow("A Tamsel To-Do List");
        opened = todo != nullptr;
        // The Find window waits while the to-do list is open.
        EXPECT_FALSE(IsWindowEnabled(find));
        if (todo)
            SendDlgItemMessageA(todo, IDOK, BM_CLICK, 0, 0);
    });
    PressKey(find, List(), VK_RETURN);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(IsWindowEnabled(find));
}

// The real modal loop hands Ctrl+F and the Find window's own keys on.
TEST(FindModal, CtrlFAndEscWorkInTheRunningWindow) {
    DeleteSettingsKey();
    WriteRawSetting("SplashScreen", "FALSE");
    CDiaryDlg modal;
    MainWindowGuard guard(modal);
    theApp.m_pMainWnd = &modal;
    std::optional<CtrlHeld> ctrl;
    HWND find = nullptr;
    RunInModalLoop([&] {
        const HWND edit = GetDlgItem(modal.m_hWnd, IDC_ENTRY_EDIT);
        SetFocus(edit);
        ctrl.emplace();
        PostMessageA(edit, WM_KEYDOWN, 'F', 0x00210001);
        RunInModalLoop(
            [&] {
                ctrl.reset();
                find = FindOwnWindow(kFindCaption);
                ASSERT_NE(find, nullptr);
                const HWND words = GetDlgItem(find, IDC_FIND_WORDS);
                EXPECT_EQ(GetFocus(), words);
                // Esc reaches the Find window's dialog manager, not the main window.
                PostMessageA(words, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
                RunInModalLoop(
                    [&] {
                        EXPECT_FALSE(IsWindowVisible(find));
                        EXPECT_FALSE(modal.IsEnded());
                        modal.EndDialog(IDCANCEL);
                    },
                    50);
            },
            50);
    });
    EXPECT_EQ(modal.DoModal(), IDCANCEL);
    EXPECT_NE(find, nullptr);
    EXPECT_FALSE(IsWindow(find));
}

// The calendar's bold days: what the main window last gave it, seen on the
// way in, and what the main window answers when the calendar asks.
class BoldDays : public Find {
protected:
    void SetUp() override {
        Find::SetUp();
        SetWindowSubclass(calendar, RecordDayState, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    void TearDown() override {
        RemoveWindowSubclass(calendar, RecordDayState, 0);
        Find::TearDown();
    }
    static LRESULT CALLBACK RecordDayState(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR self) {
        if (message == MCM_SETDAYSTATE) {
            BoldDays* const test = reinterpret_cast<BoldDays*>(self);
            const MONTHDAYSTATE* const states = reinterpret_cast<const MONTHDAYSTATE*>(lParam);
            test->given.assign(states, states + wParam);
            SYSTEMTIME range[2] = {};
            SendMessageA(hwnd, MCM_GETMONTHRANGE, GMR_DAYSTATE, reinterpret_cast<LPARAM>(range));
            test->givenFrom = range[0];
        }
        return DefSubclassProc(hwnd, message, wParam, lParam);
    }
    // The bold days of the month in the state last given, or ~0 when that
    // month was not among those given.
    MONTHDAYSTATE Given(int month, int year) const {
        const int index = (year - givenFrom.wYear) * 12 + month - givenFrom.wMonth;
        return index >= 0 && index < static_cast<int>(given.size()) ? given[index] : ~0u;
    }
    // The main window's answer when the calendar asks for the month.
    MONTHDAYSTATE Answer(int month, int year) {
        NMDAYSTATE request = {};
        request.nmhdr.hwndFrom = calendar;
        request.nmhdr.idFrom = IDC_CALENDAR;
        request.nmhdr.code = MCN_GETDAYSTATE;
        request.stStart = fake::MakeTime(static_cast<WORD>(year), static_cast<WORD>(month), 1);
        MONTHDAYSTATE buffer[3] = {~0u, ~0u, ~0u};
        request.cDayState = 3;
        request.prgDayState = buffer;
        SendMessageA(dlg.m_hWnd, WM_NOTIFY, IDC_CALENDAR, reinterpret_cast<LPARAM>(&request));
        return request.prgDayState[0];
    }
    std::vector<MONTHDAYSTATE> given;
    SYSTEMTIME givenFrom = {};
};

const MONTHDAYSTATE kDay5 = 1u << 4;
const MONTHDAYSTATE kDay6 = 1u << 5;
const MONTHDAYSTATE kDay25 = 1u << 24;

TEST_F(BoldDays, FollowTheEntriesThroughEveryChange) {
    // Store and remove: typing on a day and leaving it, then emptying it.
    ASSERT_TRUE(ClickCalendarDay(calendar, fake::MakeTime(2002, 3, 5)));
    SetFocus(edit);
    Pump();
    TypeText(edit, "fifth");
    SetFocus(calendar);
    Pump();
    EXPECT_EQ(Given(3, 2002), kDay5);
    EXPECT_EQ(Answer(3, 2002), kDay5);
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, WM_CLEAR, 0, 0);
    SetFocus(calendar);
    Pump();
    EXPECT_EQ(Given(3, 2002), 0u);
    EXPECT_EQ(Answer(3, 2002), 0u);

    // New empties the diary.
    dlg.SetEntry(25, 3, 2002, "x");
    dlg.RefreshDayState();
    EXPECT_EQ(Given(3, 2002), kDay25);
    dlg.m_bModified = FALSE;
    Click(IDC_NEW);
    EXPECT_EQ(Given(3, 2002), 0u);

    // Load brings a file's days.
    TempFolder folder;
    const std::string path = folder.File("days.tmb");
    WriteFileBytes(path, "2\x80"
                         "5\x80"
                         "3\x80"
                         "2002\x80"
                         "a\x80"
                         "25\x80"
                         "3\x80"
                         "2002\x80"
                         "b\x80"
                         "98\x80"
                         "98\x80"
                         "9999\x80"
                         "todo\x80");
    fake::answerFileDialog = [&](const fake::FileDialogCall&) { return path; };
    Click(IDC_LOAD);
    EXPECT_EQ(Given(3, 2002), kDay5 | kDay25);
    EXPECT_EQ(Answer(3, 2002), kDay5 | kDay25);

    // Clean Up on the 20th takes the 5th away.
    fake::now = fake::MakeTime(2002, 3, 20);
    fake::answerMessageBox = [](const fake::MessageBoxCall&) { return IDYES; };
    Click(IDC_CLEANUP);
    EXPECT_EQ(Given(3, 2002), kDay25);
    EXPECT_EQ(Answer(3, 2002), kDay25);
}

TEST_F(BoldDays, AJumpFromFindShowsTheBoldDaysOfTheNewMonth) {
    dlg.SetEntry(6, 7, 2004, "kestrel");
    dlg.SetEntry(25, 7, 2004, "heron");
    ASSERT_NE(OpenFind(), nullptr);
    Search("kestrel");
    PressKey(find, List(), VK_RETURN);
    EXPECT_EQ(Given(7, 2004), kDay6 | kDay25);
    // The months around it are asked for too, the to-do and alarm never.
    EXPECT_EQ(Answer(6, 2004), 0u);
    dlg.SetEntry(97, 97, 9999, "alarm");
    dlg.SetEntry(98, 98, 9999, "to-do");
    EXPECT_EQ(Answer(7, 2004), kDay6 | kDay25);
}

} // namespace
