// Reading the diary back through the real windows: On This Day's list in
// the Find window and the day it leads to, and "Diary Statistics": its heat
// map's click going to the day while it stays open, the year stepped, the
// figures, and a tag that opens Find.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/WideText.h"
#include "tests/win/DiaryWindowFixture.h"
#include "tests/win/FakeSeams.h"

namespace {

const char* const kStatisticsCaption = "Diary Statistics";

std::vector<std::string> ListLines(HWND list) {
    std::vector<std::string> lines;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        std::wstring line(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)), L'\0');
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&line[0]));
        lines.push_back(Utf8FromWide(line));
    }
    return lines;
}

bool SameDay(const SYSTEMTIME& a, WORD day, WORD month, WORD year) {
    return a.wDay == day && a.wMonth == month && a.wYear == year;
}

class ReadingBack : public DiaryWindowTest {
protected:
    HWND OnThisDay() {
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_ON_THIS_DAY, 0);
        Pump();
        const HWND find = dlg.m_pFindDlg ? dlg.m_pFindDlg->m_hWnd : nullptr;
        return find && IsWindowVisible(find) ? find : nullptr;
    }
    static HWND List(HWND find) { return GetDlgItem(find, IDC_FIND_LIST); }
    void ExpectShown(WORD day, WORD month, WORD year, const char* text) {
        EXPECT_TRUE(SameDay(CalendarSelection(calendar), day, month, year));
        EXPECT_EQ(EditText(), text);
    }

    // Opens "Diary Statistics" from the system menu and runs the action in
    // its own loop; Close ends it when the action leaves it open.
    void UseStatistics(const std::function<void(HWND)>& action) {
        const DialogAnswers answers(kStatisticsCaption, {action}, IDCANCEL);
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_STATISTICS, 0);
        EXPECT_TRUE(answers.AllTaken());
        EXPECT_EQ(FindOwnWindow(kStatisticsCaption), nullptr);
    }

    // The tooltip that names the heat map's days.
    static HWND ToolTipOf(HWND dialog) {
        struct Search {
            HWND dialog;
            HWND found;
        } search = {dialog, nullptr};
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM data) {
                Search* const s = reinterpret_cast<Search*>(data);
                wchar_t name[64] = L"";
                GetClassNameW(window, name, 64);
                if (GetWindow(window, GW_OWNER) == s->dialog &&
                    lstrcmpiW(name, TOOLTIPS_CLASSW) == 0) {
                    s->found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    // The square of the heat map whose tip is the text, found among the
    // tooltip's areas; an empty square when no tip says it.
    static RECT DaySquare(HWND dialog, const std::string& tip) {
        const HWND tips = ToolTipOf(dialog);
        const HWND map = GetDlgItem(dialog, IDC_STATS_MAP);
        for (UINT index = 0;; ++index) {
            wchar_t text[256] = L"";
            TOOLINFOW tool = {};
            tool.cbSize = TTTOOLINFOW_V2_SIZE;
            tool.lpszText = text;
            if (!tips ||
                !SendMessageW(tips, TTM_ENUMTOOLSW, index, reinterpret_cast<LPARAM>(&tool)))
                return {};
            if (tool.hwnd == map && Utf8FromWide(text) == tip)
                return tool.rect;
        }
    }
    // A click in the middle of the day's square, found by its tip.
    static bool ClickDay(HWND dialog, const std::string& tip) {
        const RECT square = DaySquare(dialog, tip);
        if (IsRectEmpty(&square))
            return false;
        const HWND map = GetDlgItem(dialog, IDC_STATS_MAP);
        const LPARAM at =
            MAKELPARAM((square.left + square.right) / 2, (square.top + square.bottom) / 2);
        SendMessageW(map, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(map, WM_LBUTTONUP, 0, at);
        Pump();
        return true;
    }
    static std::string Field(HWND dialog, int id) {
        std::wstring text(static_cast<size_t>(GetWindowTextLengthW(GetDlgItem(dialog, id))) + 1,
                          L'\0');
        text.resize(static_cast<size_t>(
            GetWindowTextW(GetDlgItem(dialog, id), &text[0], static_cast<int>(text.size()))));
        return Utf8FromWide(text);
    }
};

TEST_F(ReadingBack, OnThisDayListsTheEarlierYearsAndShowsTheDayChosen) {
    dlg.SetEntry(5, 3, 1999, "Three years ago");
    dlg.SetEntry(5, 3, 2001, "A year ago\r\nsecond line");
    dlg.SetEntry(6, 3, 2001, "not this day");
    dlg.SetEntry(5, 2, 2002, "A month ago");
    dlg.SetEntry(26, 2, 2002, "A week ago");
    // Typed on the current day, 5 March 2002, and stored on the way.
    TypeInEdit("typed today");
    const HWND find = OnThisDay();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "typed today");
    EXPECT_EQ(WindowText(find), "On This Day: 5 March");
    EXPECT_EQ(ListLines(List(find)),
              (std::vector<std::string>{"Tuesday 26 February 2002 (1 week ago): A week ago",
                                        "Tuesday 5 February 2002 (1 month ago): A month ago",
                                        "Monday 5 March 2001 (1 year ago): A year ago",
                                        "Friday 5 March 1999 (3 years ago): Three years ago"}));
    EXPECT_EQ(WindowText(GetDlgItem(find, IDC_FIND_COUNT)), "4 days found");
    EXPECT_EQ(GetFocus(), List(find));

    // Enter on a line shows its day as Find does, the Find window beside.
    SendMessageW(List(find), LB_SETCURSEL, 2, 0);
    PressKey(find, List(find), VK_RETURN);
    Pump();
    ExpectShown(5, 3, 2001, "A year ago\r\nsecond line");
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_TRUE(IsWindowVisible(find));

    // A search lists under Find's own title again.
    const HWND words = GetDlgItem(find, IDC_FIND_WORDS);
    SetWindowTextA(words, "week");
    ClickButton(find, IDOK);
    EXPECT_EQ(WindowText(find), "Find In Diary");
    EXPECT_EQ(ListLines(List(find)),
              (std::vector<std::string>{"Tuesday 26 February 2002: A week ago"}));
}

TEST_F(ReadingBack, OnThisDayWithNoEarlierYearSaysSoAndTheNoteLeadsNowhere) {
    dlg.SetEntry(26, 2, 2002, "A week ago");
    TypeInEdit("today");
    const HWND find = OnThisDay();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(ListLines(List(find)),
              (std::vector<std::string>{"Tuesday 26 February 2002 (1 week ago): A week ago",
                                        "Nothing Was Written On This Day In Earlier Years"}));
    SetFocus(List(find));
    SendMessageW(List(find), LB_SETCURSEL, 1, 0);
    PressKey(find, List(find), VK_RETURN);
    ExpectShown(5, 3, 2002, "today");

    // 29 February of a diary that holds nothing else.
    dlg.RemoveEntry(26, 2, 2002);
    ASSERT_TRUE(ClickCalendarDay(calendar, fake::MakeTime(2004, 2, 29)));
    ASSERT_EQ(OnThisDay(), find);
    EXPECT_EQ(WindowText(find), "On This Day: 29 February");
    EXPECT_EQ(ListLines(List(find)),
              (std::vector<std::string>{"Nothing Was Written On This Day In Earlier Years"}));
    EXPECT_EQ(WindowText(GetDlgItem(find, IDC_FIND_COUNT)), "No entries found");
}

TEST_F(ReadingBack, TheHeatMapsClickGoesToTheDayWhileTheDialogStays) {
    dlg.SetEntry(10, 1, 2002, "one two three");
    dlg.SetEntry(4, 3, 2002, "four words are here");
    dlg.SetEntry(24, 12, 2001, "Christmas eve");
    TypeInEdit("typed today");
    bool stayed = false;
    UseStatistics([&](HWND dialog) {
        // The current day's year first, the typed text counted.
        EXPECT_EQ(Field(dialog, IDC_STATS_YEAR), "2002");
        EXPECT_EQ(Field(dialog, IDC_STATS_DAYS), "4");
        EXPECT_EQ(Field(dialog, IDC_STATS_CURRENT), "2 days: 4 March 2002 to 5 March 2002");
        for (const char* tip :
             {"Friday 11 January 2002: no entry", "Tuesday 5 March 2002: 2 words"}) {
            const RECT square = DaySquare(dialog, tip);
            EXPECT_FALSE(IsRectEmpty(&square)) << tip;
        }

        ASSERT_TRUE(ClickDay(dialog, "Thursday 10 January 2002: 3 words"));
        ExpectShown(10, 1, 2002, "one two three");
        EXPECT_TRUE(IsWindowVisible(dialog));

        // "<" shows the year before, whose days the clicks reach as well.
        ClickButton(dialog, IDC_STATS_PREVIOUS);
        EXPECT_EQ(Field(dialog, IDC_STATS_YEAR), "2001");
        ASSERT_TRUE(ClickDay(dialog, "Monday 24 December 2001: 2 words"));
        ExpectShown(24, 12, 2001, "Christmas eve");

        // The keys: a week on, then Space goes there.
        const HWND map = GetDlgItem(dialog, IDC_STATS_MAP);
        EXPECT_EQ(GetFocus(), map);
        PressKey(dialog, map, VK_RIGHT);
        PressKey(dialog, map, VK_SPACE);
        ExpectShown(31, 12, 2001, "");
        stayed = IsWindowVisible(dialog) != FALSE;
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "typed today");
}

TEST_F(ReadingBack, ATagDoubleClickedOpensFindWithIt) {
    dlg.SetEntry(10, 1, 2002, "#work here");
    dlg.SetEntry(11, 1, 2002, "#workshop");
    dlg.SetEntry(12, 1, 2002, "more #Work");
    UseStatistics([&](HWND dialog) {
        const HWND tags = GetDlgItem(dialog, IDC_STATS_TAGS);
        ASSERT_EQ(ListLines(tags), (std::vector<std::string>{"#work: 2 days", "#workshop: 1 day"}));
        RECT item;
        SendMessageW(tags, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
        const LPARAM at = MAKELPARAM(item.left + 5, (item.top + item.bottom) / 2);
        SendMessageW(tags, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(tags, WM_LBUTTONUP, 0, at);
        SendMessageW(tags, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        SendMessageW(tags, WM_LBUTTONUP, 0, at);
    });
    Pump();
    const HWND find = FindOwnWindow("Find In Diary");
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(WindowText(GetDlgItem(find, IDC_FIND_WORDS)), "#work");
    // The whole tag: not #workshop.
    EXPECT_EQ(ListLines(List(find)),
              (std::vector<std::string>{"Thursday 10 January 2002: #work here",
                                        "Saturday 12 January 2002: more #Work"}));
}

TEST_F(ReadingBack, AnEmptyDiaryShowsNothingAndNoTags) {
    UseStatistics([&](HWND dialog) {
        EXPECT_EQ(Field(dialog, IDC_STATS_DAYS), "0");
        EXPECT_EQ(Field(dialog, IDC_STATS_FIRST), "-");
        EXPECT_EQ(Field(dialog, IDC_STATS_AVERAGE), "0");
        EXPECT_EQ(Field(dialog, IDC_STATS_LONGEST), "0 days");
        EXPECT_EQ(ListLines(GetDlgItem(dialog, IDC_STATS_TAGS)),
                  (std::vector<std::string>{
                      "No Tags In This Diary Yet (a tag is # and a word, as #work)"}));
        // A double click on the note finds nothing and the dialog stays.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_STATS_TAGS, LBN_DBLCLK),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_STATS_TAGS)));
        EXPECT_TRUE(IsWindowVisible(dialog));
    });
    EXPECT_EQ(FindOwnWindow("Find In Diary"), nullptr);
}

} // namespace
