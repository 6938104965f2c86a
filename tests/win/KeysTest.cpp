// The keys of the main window through the real window and its loop: each
// command's key does what its button does, questions included, while
// typing in the entry too; Ctrl+Page Up and Down step through the days
// with an entry; the keys of another window stay that window's. Also the
// buttons' tooltips and the tab order.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/win/DiaryWindowFixture.h"
#include "tests/win/FakeSeams.h"

namespace {

// Holds Ctrl, and Shift if asked, down for the thread's key state while it lives.
class KeysHeld {
public:
    explicit KeysHeld(bool shift = false) {
        GetKeyboardState(m_saved);
        BYTE held[256];
        GetKeyboardState(held);
        held[VK_CONTROL] = held[VK_LCONTROL] = 0x80;
        if (shift)
            held[VK_SHIFT] = held[VK_LSHIFT] = 0x80;
        SetKeyboardState(held);
    }
    ~KeysHeld() { SetKeyboardState(m_saved); }
    KeysHeld(const KeysHeld&) = delete;
    KeysHeld& operator=(const KeysHeld&) = delete;

private:
    BYTE m_saved[256];
};

class Keys : public DiaryWindowTest {
public:
    // The table's rows reach the window through these.
    using DiaryWindowTest::calendar;
    using DiaryWindowTest::Click;
    using DiaryWindowTest::dlg;
    using DiaryWindowTest::edit;
    using DiaryWindowTest::EditText;

    // Ctrl (and Shift) with the key on the window, as the running loop hands
    // it on first; whether the main window took it.
    bool Press(HWND target, WPARAM key, bool shift = false) {
        const KeysHeld held(shift);
        MSG down = {target, WM_KEYDOWN, key, 0x00010001, 0, {}};
        const bool taken = dlg.PreTranslateMessage(&down) != FALSE;
        Pump();
        return taken;
    }
    // A user's typing in the entry: the edit has the focus and holds the text.
    void TypeInEntry(const char* text) {
        TypeInEdit(text);
        ASSERT_EQ(GetFocus(), edit);
    }
    void WriteDiaryFile(const std::string& path, const char* day, const char* text) {
        // One entry, day and month as in the file's own layout.
        std::string bytes = "1\x80";
        bytes += day;
        bytes += text;
        bytes += "\x80";
        WriteFileBytes(path, bytes);
    }
    int Questions() const { return static_cast<int>(fake::messageBoxes.size()); }
    int FileDialogs() const { return static_cast<int>(fake::fileDialogs.size()); }

    TempFolder folder;
};

struct KeyCase {
    const char* name;
    WPARAM key;
    bool shift;
    // The state before the key; typing in the entry comes last.
    std::function<void(Keys&)> before;
    // What the key did, with the questions it asked.
    std::function<void(Keys&)> after;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class KeyTable : public Keys, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTable, WorksWhileTypingAsItsButtonDoes) {
    const KeyCase& c = GetParam();
    c.before(*this);
    ASSERT_NO_FATAL_FAILURE(TypeInEntry("typed just now"));
    EXPECT_TRUE(Press(edit, c.key, c.shift));
    c.after(*this);
}

const KeyCase kKeys[] = {
    {"CtrlS_SavesTheTextTypedIntoTheFileChosen", 'S', false,
     [](Keys& t) { fake::answerFileDialog = [&t](auto&) { return t.folder.File("new.tmb"); }; },
     [](Keys& t) {
         EXPECT_EQ(t.FileDialogs(), 1);
         EXPECT_FALSE(fake::fileDialogs[0].open);
         EXPECT_EQ(t.Questions(), 0);
         EXPECT_NE(ReadFileBytes(t.folder.File("new.tmb")).find("typed just now"),
                   std::string::npos);
         EXPECT_FALSE(t.dlg.m_bModified);
         EXPECT_EQ(GetFocus(), t.edit); // typing goes on where it was
     }},
    {"CtrlShiftS_SavesAsUnderAnotherName", 'S', true,
     [](Keys& t) {
         fake::answerFileDialog = [&t](auto&) { return t.folder.File("first.tmb"); };
         t.Click(IDC_SAVE);
         fake::fileDialogs.clear();
         fake::answerFileDialog = [&t](auto&) { return t.folder.File("second.tmb"); };
     },
     [](Keys& t) {
         EXPECT_EQ(t.FileDialogs(), 1);
         EXPECT_EQ(std::string(g_strFileName.GetString()), t.folder.File("second.tmb"));
         EXPECT_NE(ReadFileBytes(t.folder.File("second.tmb")).find("typed just now"),
                   std::string::npos);
         EXPECT_EQ(ReadFileBytes(t.folder.File("first.tmb")).find("typed just now"),
                   std::string::npos);
     }},
    {"CtrlN_AsksAboutTheTypedTextThenStartsAnew", 'N', false, [](Keys&) {},
     [](Keys& t) {
         ASSERT_EQ(t.Questions(), 1);
         EXPECT_EQ(fake::messageBoxes[0].text, "Save Changes To Unnamed Diary File ?");
         EXPECT_EQ(t.EditText(), "");
         EXPECT_EQ(t.dlg.GetEntry(5, 3, 2002), "");
         EXPECT_FALSE(t.dlg.m_bModified);
     }},
    {"CtrlO_AsksThenLoadsTheFileChosen", 'O', false,
     [](Keys& t) {
         t.WriteDiaryFile(t.folder.File("other.tmb"),
                          "5\x80"
                          "3\x80"
                          "2002\x80",
                          "from the file");
         fake::answerFileDialog = [&t](auto&) { return t.folder.File("other.tmb"); };
     },
     [](Keys& t) {
         ASSERT_EQ(t.Questions(), 1);
         EXPECT_EQ(fake::messageBoxes[0].text, "Save Changes To Unnamed Diary File ?");
         ASSERT_EQ(t.FileDialogs(), 1);
         EXPECT_TRUE(fake::fileDialogs[0].open);
         EXPECT_EQ(t.EditText(), "from the file");
     }},
    {"CtrlD_StoresTheTextAndShowsToday", 'D', false,
     [](Keys& t) { ASSERT_TRUE(ClickCalendarDay(t.calendar, fake::MakeTime(2002, 1, 20))); },
     [](Keys& t) {
         const SYSTEMTIME selected = CalendarSelection(t.calendar);
         EXPECT_EQ(selected.wDay, 5);
         EXPECT_EQ(selected.wMonth, 3);
         EXPECT_EQ(t.dlg.GetEntry(20, 1, 2002), "typed just now");
         EXPECT_EQ(t.Questions(), 0);
         EXPECT_TRUE(t.dlg.m_bModified);
     }},
    {"CtrlShiftD_StoresTheTextAndListsOnThisDay", 'D', true,
     [](Keys& t) { t.dlg.SetEntry(5, 3, 2001, "a year before"); },
     [](Keys& t) {
         EXPECT_EQ(t.dlg.GetEntry(5, 3, 2002), "typed just now");
         const HWND find = FindOwnWindow("On This Day: 5 March");
         ASSERT_NE(find, nullptr);
         EXPECT_EQ(WindowText(GetDlgItem(find, IDC_FIND_COUNT)), "1 day found");
         EXPECT_EQ(t.Questions(), 0);
     }},
};

INSTANTIATE_TEST_SUITE_P(Commands, KeyTable, ::testing::ValuesIn(kKeys),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             return std::string(info.param.name);
                         });

// Ctrl+Page Up and Down: the previous and next day with an entry, the
// calendar turning its month where needed; nothing at either end.
class StepKeys : public Keys {
protected:
    void AddEntries() {
        dlg.SetEntry(28, 1, 2002, "January");
        dlg.SetEntry(3, 3, 2002, "March");
        dlg.SetEntry(10, 4, 2002, "April");
        dlg.SetEntry(98, 98, 9999, "a to-do list is no day");
        dlg.m_bModified = FALSE;
    }
    std::string Selected() const {
        const SYSTEMTIME s = CalendarSelection(calendar);
        return std::to_string(s.wDay) + "." + std::to_string(s.wMonth) + "." +
               std::to_string(s.wYear);
    }
    // The first month the calendar shows in full.
    int ShownMonth() const {
        SYSTEMTIME range[2] = {};
        SendMessageA(calendar, MCM_GETMONTHRANGE, GMR_VISIBLE, reinterpret_cast<LPARAM>(range));
        return range[0].wMonth;
    }
};

TEST_F(StepKeys, StepThroughTheDaysWithAnEntryAcrossMonths) {
    AddEntries();
    const struct {
        WPARAM key;
        const char* selected;
        int month;
        const char* text;
    } steps[] = {
        {VK_PRIOR, "3.3.2002", 3, "March"},    {VK_PRIOR, "28.1.2002", 1, "January"},
        {VK_PRIOR, "28.1.2002", 1, "January"}, // the first: nothing happens
        {VK_NEXT, "3.3.2002", 3, "March"},     {VK_NEXT, "10.4.2002", 4, "April"},
        {VK_NEXT, "10.4.2002", 4, "April"}, // the last: the to-do list is no day
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.selected);
        EXPECT_TRUE(Press(edit, step.key));
        EXPECT_EQ(Selected(), step.selected);
        EXPECT_EQ(ShownMonth(), step.month);
        EXPECT_EQ(EditText(), step.text);
    }
    EXPECT_EQ(fake::messageBoxes.size(), 0u);
    EXPECT_FALSE(dlg.m_bModified);
}

TEST_F(StepKeys, TheTextTypedIsStoredBeforeTheStep) {
    AddEntries();
    ASSERT_NO_FATAL_FAILURE(TypeInEntry("today's"));
    EXPECT_TRUE(Press(edit, VK_NEXT));
    EXPECT_EQ(Selected(), "10.4.2002");
    EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "today's");
    // Back again: today now has an entry of its own.
    EXPECT_TRUE(Press(calendar, VK_PRIOR));
    EXPECT_EQ(Selected(), "5.3.2002");
    EXPECT_EQ(EditText(), "today's");
}

TEST_F(StepKeys, AnEmptyDiaryStaysOnToday) {
    for (const WPARAM key : std::initializer_list<WPARAM>{VK_NEXT, VK_PRIOR}) {
        EXPECT_TRUE(Press(edit, key));
        EXPECT_EQ(Selected(), "5.3.2002");
    }
    EXPECT_FALSE(dlg.m_bModified);
}

// Keys pressed in the Find window are that window's: none of the main
// window's commands runs behind it.
TEST_F(Keys, TheFindWindowKeepsItsKeys) {
    SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_FIND, 0);
    Pump();
    const HWND find = FindOwnWindow("Find In Diary");
    ASSERT_NE(find, nullptr);
    const HWND words = GetDlgItem(find, IDC_FIND_WORDS);
    dlg.SetEntry(5, 3, 2002, "changed");
    for (const WPARAM key : std::initializer_list<WPARAM>{'N', 'O', 'S', 'D', VK_PRIOR}) {
        Press(words, key);
        Press(words, key, true);
    }
    EXPECT_EQ(fake::messageBoxes.size(), 0u);
    EXPECT_EQ(fake::fileDialogs.size(), 0u);
    EXPECT_TRUE(dlg.m_bModified);
    EXPECT_TRUE(IsWindowVisible(find));
}

// Through the real loop of the running window: a key typed in the entry
// reaches the command; the same key in the to-do dialog, a modal dialog
// over the window, stays in that dialog.
TEST(KeysModal, TheRunningLoopHandsKeysToTheWindowInFront) {
    DeleteSettingsKey();
    WriteRawSetting("SplashScreen", "FALSE");
    CDiaryDlg modal;
    MainWindowGuard guard(modal);
    theApp.m_pMainWnd = &modal;
    std::optional<KeysHeld> keys;
    bool todoSeen = false;
    fake::answerFileDialog = [](auto&) { return std::string(); }; // cancel Save
    RunInModalLoop([&] {
        const HWND edit = GetDlgItem(modal.m_hWnd, IDC_ENTRY_EDIT);
        SetFocus(edit);
        TypeText(edit, "typed");
        keys.emplace();
        PostMessageA(edit, WM_KEYDOWN, 'S', 0x001F0001);
        RunInModalLoop(
            [&] {
                keys.reset();
                EXPECT_EQ(fake::fileDialogs.size(), 1u) << "Ctrl+S in the entry saves";
                EXPECT_EQ(modal.GetEntry(5, 3, 2002), "typed");
                // Ctrl+N in the to-do dialog's edit: no question from behind it.
                RunInModalLoop([&] {
                    const HWND todo = FindOwnWindow("A Tamsel To-Do List");
                    todoSeen = todo != nullptr;
                    if (!todo)
                        return;
                    keys.emplace();
                    PostMessageA(GetDlgItem(todo, IDC_TODO_EDIT), WM_KEYDOWN, 'N', 0x00310001);
                    RunInModalLoop(
                        [&, todo] {
                            keys.reset();
                            EXPECT_TRUE(IsWindowVisible(todo));
                            EXPECT_EQ(fake::messageBoxes.size(), 0u);
                            SendDlgItemMessageA(todo, IDOK, BM_CLICK, 0, 0);
                            RunInModalLoop([&] { modal.EndDialog(IDCANCEL); }, 50);
                        },
                        50);
                });
                SendDlgItemMessageA(modal.m_hWnd, IDC_TODO, BM_CLICK, 0, 0);
            },
            50);
    });
    fake::answerMessageBox = [](const fake::MessageBoxCall&) { return IDNO; };
    modal.DoModal();
    EXPECT_TRUE(todoSeen);
    EXPECT_EQ(modal.GetEntry(5, 3, 2002), "typed");
}

// The buttons with a key say so in their tooltip.
TEST_F(Keys, ButtonsNameTheirKeysInTooltips) {
    const HWND tips = dlg.m_toolTips.GetSafeHwnd();
    ASSERT_NE(tips, nullptr);
    const struct {
        int button;
        const char* text;
    } cases[] = {{IDC_NEW, "New (Ctrl+N)"},
                 {IDC_LOAD, "Load (Ctrl+O)"},
                 {IDC_SAVE, "Save (Ctrl+S)"},
                 {IDC_SAVE_AS, "Save As (Ctrl+Shift+S)"},
                 {IDC_TODAY, "Today (Ctrl+D)"}};
    EXPECT_EQ(SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0), 5);
    for (const auto& c : cases) {
        char text[80] = "";
        TOOLINFOA tool = {};
        tool.cbSize = TTTOOLINFOA_V2_SIZE;
        tool.hwnd = dlg.m_hWnd;
        tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dlg.m_hWnd, c.button));
        tool.lpszText = text;
        SendMessageA(tips, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
        EXPECT_STREQ(text, c.text);
    }
}

// Tab goes through the controls as they stand on the screen: left to
// right, then down.
TEST_F(Keys, TabFollowsTheScreen) {
    const std::vector<int> expected = {IDC_CALENDAR, IDC_ENTRY_EDIT, IDC_NEW,   IDC_LOAD,
                                       IDC_SAVE,     IDC_SAVE_AS,    IDC_TODAY, IDC_CLEANUP,
                                       IDC_TODO,     IDC_SETTINGS,   IDC_ALARM, IDC_ABOUT};
    std::vector<int> order;
    HWND control = calendar;
    for (size_t i = 0; i < expected.size(); ++i) {
        order.push_back(GetDlgCtrlID(control));
        control = GetNextDlgTabItem(dlg.m_hWnd, control, FALSE);
    }
    EXPECT_EQ(order, expected);
    EXPECT_EQ(control, calendar); // and round again
}

} // namespace
