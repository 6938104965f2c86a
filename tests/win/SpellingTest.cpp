// The entry's spelling through the real window, with the Windows build's
// Hunspell and the en_US dictionary beside the tests: red wavy underlines
// under the misspelt words (read back from the edit's own pixels), the menu
// on a marked word and what its commands do, the setting and the language,
// the lock, and the Windows Spell Checking API engine through a fake
// factory behind the same interface.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/WideText.h"
#include "platform/WindowsSpellEngine.h"
#include "tests/common/SettingsCases.h"
#include "tests/win/FileCommandsFixture.h"
#include "tests/win/SettingsTestUtil.h"

namespace {

const char* const kTyped = "I recieve teh letter";
const char* const kPasswordCaption = "Diary Password";
const char* const kOpenCaption = "Open Diary";
const char* const kLanguageCaption = "Spelling Language";

// The edit's pixels as it shows them, from its own DC.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels; // 0x00RRGGBB, top row first

    explicit Capture(HWND edit) {
        UpdateWindow(edit);
        Pump();
        RECT client = {};
        GetClientRect(edit, &client);
        width = client.right;
        height = client.bottom;
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        const HDC screen = GetDC(edit);
        const HDC memory = CreateCompatibleDC(screen);
        const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
        GdiFlush();
        const DWORD* const p = static_cast<const DWORD*>(bits);
        pixels.assign(p, p + static_cast<size_t>(width) * height);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(edit, screen);
    }

    static bool IsRed(DWORD pixel) {
        const int r = (pixel >> 16) & 0xFF;
        const int g = (pixel >> 8) & 0xFF;
        const int b = pixel & 0xFF;
        return r > 180 && g < 90 && b < 90;
    }
    // The red pixels in the box, and the rows they fill.
    int Red(int left, int top, int right, int bottom, std::set<int>* rows = nullptr) const {
        int red = 0;
        for (int y = std::max(0, top); y < std::min(height, bottom); ++y)
            for (int x = std::max(0, left); x < std::min(width, right); ++x)
                if (IsRed(pixels[static_cast<size_t>(y) * width + x])) {
                    ++red;
                    if (rows)
                        rows->insert(y);
                }
        return red;
    }
};

POINT CharPosition(HWND edit, size_t index) {
    const LRESULT at = SendMessageW(edit, EM_POSFROMCHAR, index, 0);
    return {static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
}

int EditLineHeight(HWND edit) {
    const HDC dc = GetDC(edit);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    return metrics.tmHeight;
}

// The red pixels under the characters [begin, end) of one line: below the
// middle of the line, from the first character's left to the next one's.
int RedUnder(HWND edit, const Capture& shot, size_t begin, size_t end,
             std::set<int>* rows = nullptr) {
    const POINT from = CharPosition(edit, begin);
    POINT to = CharPosition(edit, end);
    const int height = EditLineHeight(edit);
    if (to.x == -1 && to.y == -1) {
        // The text's end has no place: its last character's, and about its width.
        to = CharPosition(edit, end - 1);
        to.x += height / 2;
    }
    return shot.Red(from.x, from.y + height / 2, to.x, from.y + height + 1, rows);
}

// The menu that opens, by its items' texts ("" for a separator).
struct OpenMenu {
    HWND window = nullptr;
    std::vector<std::string> items;
};

OpenMenu FindOpenMenu() {
    OpenMenu open;
    open.window = FindWindowA("#32768", nullptr);
    if (!open.window)
        return open;
    const HMENU menu = reinterpret_cast<HMENU>(SendMessageW(open.window, MN_GETHMENU, 0, 0));
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
        wchar_t text[256] = L"";
        GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        open.items.push_back(Utf8FromWide(text));
    }
    return open;
}

// A menu still open seconds after its answer is closed, and the test fails,
// so that a key that did not reach it cannot hang the run.
void CloseMenuLeftOpen() {
    RunInModalLoop(
        [] {
            if (FindWindowA("#32768", nullptr)) {
                ADD_FAILURE() << "the menu did not close";
                EndMenu();
            }
        },
        3000);
}

// Chooses the item by its position with the keys, as a user would; a
// negative position closes the menu.
void ChooseItem(const OpenMenu& menu, int position) {
    if (position < 0) {
        PostMessageW(menu.window, WM_KEYDOWN, VK_ESCAPE, 0);
        return;
    }
    // The first Down selects the first item; separators are passed over.
    int separators = 0;
    for (int i = 0; i < position; ++i)
        separators += menu.items[static_cast<size_t>(i)].empty() ? 1 : 0;
    for (int i = 0; i <= position - separators; ++i)
        PostMessageW(menu.window, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(menu.window, WM_KEYDOWN, VK_RETURN, 0);
}

int Position(const std::vector<std::string>& items, const std::string& text) {
    const auto found = std::find(items.begin(), items.end(), text);
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

const std::vector<std::string> kMenuTail = {
    "", "&Add To Dictionary", "&Ignore", "", "Cu&t", "&Copy", "&Paste", "&Delete",
    "", "Select &All"};

class Spelling : public FileCommands {
protected:
    void TypeAndWait(const std::string& text, size_t marks) {
        TypeInEdit(text);
        EXPECT_TRUE(WaitForMarks(marks)) << "marked: " << dlg.MisspeltShown().size();
    }
    bool WaitForMarks(size_t marks) {
        return PumpUntil([&] { return dlg.MisspeltShown().size() == marks; }, 5000);
    }
    std::vector<std::string> Marked() const {
        const std::wstring text = WideFromUtf8(EditText());
        std::vector<std::string> words;
        for (const spelling::TextRange& range : dlg.MisspeltShown())
            words.push_back(Utf8FromWide(text.substr(range.begin, range.end - range.begin)));
        return words;
    }

    // Right-clicks the characters at index (or presses the menu key at the
    // caret when index is npos), and chooses the item of the menu that
    // comes with choose, which sees its items; no menu fails the test.
    OpenMenu RightClick(size_t index, const std::function<int(const OpenMenu&)>& choose) {
        OpenMenu seen;
        bool came = false;
        RunInModalLoop([&] {
            seen = FindOpenMenu();
            came = seen.window != nullptr;
            if (came)
                ChooseItem(seen, choose(seen));
            CloseMenuLeftOpen();
        });
        LPARAM point = MAKELPARAM(-1, -1);
        if (index != std::string::npos) {
            POINT at = CharPosition(edit, index);
            at.x += 2;
            at.y += EditLineHeight(edit) / 2;
            ClientToScreen(edit, &at);
            point = MAKELPARAM(at.x, at.y);
        }
        SendMessageW(edit, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit), point);
        Pump();
        EXPECT_TRUE(came) << "no menu came";
        DropPendingModalActions();
        return seen;
    }

    std::string SystemMenuItemText(UINT id) {
        wchar_t text[256] = L"";
        GetMenuStringW(GetSystemMenu(dlg.m_hWnd, FALSE), id, text, 256, MF_BYCOMMAND);
        return Utf8FromWide(text);
    }
    UINT SystemMenuState(UINT id) {
        return GetMenuState(GetSystemMenu(dlg.m_hWnd, FALSE), id, MF_BYCOMMAND);
    }

    // A protected diary, so that it can lock.
    void SetPassword() {
        const DialogAnswers answers(kPasswordCaption, {[](HWND dialog) {
                                        SetDlgItemTextW(dialog, IDC_PASSWORD_NEW, L"s3cret");
                                        SetDlgItemTextW(dialog, IDC_PASSWORD_AGAIN, L"s3cret");
                                        SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
                                    }});
        const std::unique_ptr<DialogAnswers> keyShown = AnswerRecoveryKeyShown();
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_PASSWORD, 0);
        EXPECT_TRUE(answers.AllTaken());
    }

    // A folder of dictionaries of its own, named in scripts no code page
    // holds, with en_US copied in when asked.
    std::string DictionaryFolder(bool withEnUs) {
        const std::string dictionaries = folder.Folder(("dictionaries " + kAnyScriptName).c_str());
        if (withEnUs) {
            for (const char* name : {"\\en_US.aff", "\\en_US.dic"})
                WriteFileBytes(dictionaries + name, ReadFileBytes(fake::dictionaryFolder + name));
        }
        fake::dictionaryFolder = dictionaries;
        return dictionaries;
    }
};

} // namespace

// The words typed are underlined in red where misspelt, and only there;
// the suggestion chosen replaces the word as one edit that Undo takes back,
// and the entry counts as changed as typing makes it.
TEST_F(Spelling, TwoUnderlinesAndTheSuggestionChosen) {
    Open();
    TypeAndWait(kTyped, 2);
    EXPECT_EQ(Marked(), (std::vector<std::string>{"recieve", "teh"}));
    EXPECT_EQ(dlg.SpellingLanguage(), "en-US");
    {
        const Capture shot(edit);
        EXPECT_GT(RedUnder(edit, shot, 2, 9), 0) << "recieve";
        EXPECT_GT(RedUnder(edit, shot, 10, 13), 0) << "teh";
        EXPECT_EQ(RedUnder(edit, shot, 14, 19), 0) << "letter";
        EXPECT_EQ(RedUnder(edit, shot, 0, 1), 0) << "I";
    }
    // Stored and saved as if: the change to come is the suggestion's alone.
    LeaveEdit();
    dlg.m_bModified = FALSE;
    SetFocus(edit);
    Pump();

    const OpenMenu menu =
        RightClick(11, [](const OpenMenu& m) { return Position(m.items, "the"); });
    ASSERT_GE(menu.items.size(), kMenuTail.size() + 1);
    const std::vector<std::string> suggestions(menu.items.begin(),
                                               menu.items.end() - kMenuTail.size());
    EXPECT_LE(suggestions.size(), 5u);
    EXPECT_NE(Position(suggestions, "the"), -1);
    EXPECT_EQ(std::vector<std::string>(menu.items.end() - kMenuTail.size(), menu.items.end()),
              kMenuTail);

    EXPECT_EQ(EditText(), "I recieve the letter");
    ASSERT_TRUE(WaitForMarks(1));
    EXPECT_EQ(Marked(), std::vector<std::string>{"recieve"});
    {
        const Capture shot(edit);
        EXPECT_EQ(RedUnder(edit, shot, 10, 13), 0) << "the, once chosen";
        EXPECT_GT(RedUnder(edit, shot, 2, 9), 0) << "recieve";
    }
    LeaveEdit();
    EXPECT_TRUE(dlg.m_bModified);
    // One edit: Undo brings the word back whole.
    SetFocus(edit);
    SendMessageW(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(EditText(), kTyped);
}

// Typing never waits for the check: a word is checked as the caret leaves
// it, the word being typed is not marked even when typing pauses, and the
// whole visible text is checked 300 ms after the last key.
TEST_F(Spelling, AWordIsCheckedWhenTheCaretLeavesIt) {
    fake::ticks = 0;
    Open();
    // The first pause opens the dictionary.
    fake::AdvanceTicks(300);
    TypeInEdit("I recieve teh lettr");
    EXPECT_EQ(Marked(), (std::vector<std::string>{"recieve", "teh"})) << "at once, no pause";
    fake::AdvanceTicks(300);
    EXPECT_EQ(Marked(), (std::vector<std::string>{"recieve", "teh"})) << "lettr is being typed";
    SendMessageW(edit, EM_SETSEL, 0, 0);
    EXPECT_EQ(Marked(), (std::vector<std::string>{"recieve", "teh", "lettr"})) << "the caret left";
    // A text put in whole (another day's) waits for the pause.
    SetWindowTextW(edit, L"wrnog and mroe");
    EXPECT_TRUE(Marked().empty());
    fake::AdvanceTicks(299);
    EXPECT_TRUE(Marked().empty());
    fake::AdvanceTicks(1);
    EXPECT_EQ(Marked(), (std::vector<std::string>{"wrnog", "mroe"}));
}

// Add To Dictionary unmarks the word for good, in the next window too;
// Ignore for this window alone. Each row starts from a fresh window and no
// added words.
TEST_F(Spelling, AddToDictionaryAndIgnore) {
    struct Case {
        const char* item;
        bool kept; // marked no more in the next window
    };
    for (const Case& c : {Case{"&Add To Dictionary", true}, Case{"&Ignore", false}}) {
        SCOPED_TRACE(c.item);
        fake::Reset();
        DeleteSettingsKey();
        WriteRawSetting("SplashScreen", "FALSE");
        {
            CDiaryDlg first;
            // The settings stay for the next window.
            MainWindowGuard firstGuard(first, MainWindowGuard::Settings::Keep);
            ASSERT_TRUE(OpenMainWindow(first));
            const HWND firstEdit = GetDlgItem(first.m_hWnd, IDC_ENTRY_EDIT);
            SetFocus(firstEdit);
            TypeText(firstEdit, "Tamselia wrote to Tamselia");
            ASSERT_TRUE(PumpUntil([&] { return first.MisspeltShown().size() == 2; }));
            OpenMenu seen;
            RunInModalLoop([&] {
                seen = FindOpenMenu();
                ChooseItem(seen, Position(seen.items, c.item));
                CloseMenuLeftOpen();
            });
            POINT at = CharPosition(firstEdit, 1);
            at.y += EditLineHeight(firstEdit) / 2;
            ClientToScreen(firstEdit, &at);
            SendMessageW(firstEdit, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(firstEdit),
                         MAKELPARAM(at.x, at.y));
            Pump();
            DropPendingModalActions();
            ASSERT_NE(Position(seen.items, c.item), -1);
            EXPECT_TRUE(PumpUntil([&] { return first.MisspeltShown().empty(); }))
                << "both are the same word";
            const Capture shot(firstEdit);
            EXPECT_EQ(RedUnder(firstEdit, shot, 0, 8), 0);
            EXPECT_EQ(RedUnder(firstEdit, shot, 18, 26), 0);
            EXPECT_EQ(WindowText(firstEdit), "Tamselia wrote to Tamselia");
        }
        const std::string words = ReadFileBytes(fake::userWordsFolder + "\\en-US.txt");
        EXPECT_EQ(words, c.kept ? "Tamselia\r\n" : "");
        CDiaryDlg second;
        MainWindowGuard secondGuard(second);
        ASSERT_TRUE(OpenMainWindow(second));
        const HWND secondEdit = GetDlgItem(second.m_hWnd, IDC_ENTRY_EDIT);
        SetFocus(secondEdit);
        TypeText(secondEdit, "Tamselia wrote");
        EXPECT_TRUE(
            PumpUntil([&] { return second.MisspeltShown().size() == (c.kept ? 0u : 1u); }, 3000));
        EXPECT_EQ(second.MisspeltShown().size(), c.kept ? 0u : 1u);
    }
}

// Where the menu comes: on a marked word, the spelling's; beside it, on a
// right word, on none or past the line's end, the edit's own; the menu key
// at the caret. The edit never wraps a line (it scrolls sideways instead),
// so a word is never split over two lines.
TEST_F(Spelling, WhereTheMenuComes) {
    Open();
    const std::string text = std::string(kTyped) + " wrnog";
    TypeAndWait(text, 3);
    const size_t npos = std::string::npos;
    const size_t end = text.size();
    struct Case {
        const char* what;
        size_t index; // npos: the menu key at the caret
        size_t caret;
        bool spelling;
    };
    const Case cases[] = {
        {"on the marked word", 11, 0, true},
        {"on its last letter", 12, 0, true},
        {"on a right word", 16, 0, false},
        {"on the space between", 9, 0, false},
        {"on the last word, at the text's end", end - 1, 0, true},
        {"the menu key in the marked word", npos, 11, true},
        {"the menu key at the end of the word", npos, 13, true},
        {"the menu key in a right word", npos, 16, false},
        {"the menu key at the text's end", npos, end, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendMessageW(edit, EM_SETSEL, c.caret, c.caret);
        const OpenMenu menu = RightClick(c.index, [](const OpenMenu&) { return -1; });
        ASSERT_FALSE(menu.items.empty());
        const bool ours = Position(menu.items, "&Add To Dictionary") != -1;
        EXPECT_EQ(ours, c.spelling) << menu.items.front();
    }
    // Past the end of the line, right of the last word.
    OpenMenu beyond;
    RunInModalLoop([&] {
        beyond = FindOpenMenu();
        ChooseItem(beyond, -1);
        CloseMenuLeftOpen();
    });
    POINT at = CharPosition(edit, end - 1);
    at.x += 40;
    at.y += EditLineHeight(edit) / 2;
    ClientToScreen(edit, &at);
    SendMessageW(edit, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit), MAKELPARAM(at.x, at.y));
    Pump();
    DropPendingModalActions();
    ASSERT_FALSE(beyond.items.empty());
    EXPECT_EQ(Position(beyond.items, "&Add To Dictionary"), -1) << "past the line's end";
    EXPECT_EQ(EditText(), text);
}

// The lines scrolled into view are checked, and the underlines move with
// the text, down and sideways; what is scrolled out draws nothing.
TEST_F(Spelling, TheUnderlinesScrollWithTheText) {
    Open();
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "a fine line\r\n";
    const size_t below = text.size() + 12; // "the last is wrnog"
    text += "the last is wrnog\r\n";
    std::string wide;
    for (int i = 0; i < 30; ++i)
        wide += "fine ";
    const size_t right = text.size() + wide.size();
    text += wide + "zzyzx";
    SetFocus(edit);
    SetWindowTextW(edit, WideFromUtf8(text).c_str());
    Pump(400);
    ASSERT_TRUE(WaitForMarks(0));
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);

    SendMessageW(edit, EM_LINESCROLL, 0, 30);
    ASSERT_TRUE(WaitForMarks(2)) << "the lines scrolled into view";
    EXPECT_EQ(Marked(), (std::vector<std::string>{"wrnog", "zzyzx"}));
    {
        const Capture shot(edit);
        EXPECT_GT(RedUnder(edit, shot, below, below + 5), 0) << "wrnog";
        EXPECT_EQ(RedUnder(edit, shot, below - 4, below - 1), 0) << "is";
    }
    const POINT before = CharPosition(edit, below);
    // Sideways, until the long line's last word is in view.
    for (int i = 0; i < 400 && CharPosition(edit, right + 4).x > 150; ++i)
        SendMessageW(edit, WM_HSCROLL, SB_LINERIGHT, 0);
    Pump(400);
    const POINT after = CharPosition(edit, below);
    EXPECT_LT(after.x, before.x);
    const Capture shot(edit);
    EXPECT_GT(RedUnder(edit, shot, right, right + 5), 0) << "zzyzx";
    if (after.x >= 0) {
        EXPECT_GT(RedUnder(edit, shot, below, below + 5), 0) << "wrnog, moved";
    }
    // Nothing red left where wrnog stood.
    const int height = EditLineHeight(edit);
    EXPECT_EQ(shot.Red(std::max(before.x, after.x + 60), before.y + height / 2, before.x + 30,
                       before.y + height + 1),
              0);
    EXPECT_EQ(EditText(), text);
}

// Typing a line longer than the edit is wide scrolls it sideways every few
// keys: the underlines of the lines around it go along.
TEST_F(Spelling, TypingALongLineTakesTheUnderlinesAlong) {
    Open();
    const std::string above = "one two wrnog three";
    TypeAndWait(above + "\r\n", 1);
    const size_t word = 8; // "wrnog"
    const POINT before = CharPosition(edit, word);
    const int height = EditLineHeight(edit);
    // Words on the next line until the view has gone sideways.
    for (int i = 0; i < 60 && CharPosition(edit, word).x == before.x; ++i)
        TypeText(edit, "fine ");
    const POINT after = CharPosition(edit, word);
    ASSERT_LT(after.x, before.x) << "the view did not scroll";
    ASSERT_TRUE(WaitForMarks(1));
    const Capture shot(edit);
    if (after.x + 10 > 0) {
        EXPECT_GT(RedUnder(edit, shot, word, word + 5), 0) << "wrnog, moved";
    }
    // Nothing red where it stood, now further right than the word's end.
    const POINT end = CharPosition(edit, word + 5);
    EXPECT_EQ(shot.Red(std::max(before.x, end.x + 2), before.y + height / 2, before.x + 25,
                       before.y + height + 1),
              0);
}

// A key typed while the suggestions were looked up goes into the text: no
// menu comes up under it.
TEST_F(Spelling, TypingBeforeTheMenuComesGoesIntoTheText) {
    Open();
    TypeAndWait(kTyped, 2);
    SendMessageW(edit, EM_SETSEL, 20, 20);
    bool came = false;
    RunInModalLoop([&] {
        const OpenMenu menu = FindOpenMenu();
        came = menu.window != nullptr;
        ChooseItem(menu, -1);
    });
    PostMessageW(edit, WM_CHAR, L's', 1);
    POINT at = CharPosition(edit, 11);
    at.y += EditLineHeight(edit) / 2;
    ClientToScreen(edit, &at);
    SendMessageW(edit, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit), MAKELPARAM(at.x, at.y));
    Pump();
    EXPECT_FALSE(came);
    DropPendingModalActions();
    EXPECT_EQ(EditText(), std::string(kTyped) + "s");
}

// The setting as the registry holds it: the system menu's check, whether
// words are marked, and what switching it stores (256 units, as the others).
TEST_F(Spelling, TheSetting) {
    struct Case {
        const char* stored; // nullptr: never set
        bool on;
        const char* afterSwitch;
    };
    const Case cases[] = {
        {nullptr, true, "FALSE"},
        {"TRUE", true, "FALSE"},
        {"FALSE", false, "TRUE"},
        {"false", true, "FALSE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        fake::Reset();
        DeleteSettingsKey();
        WriteRawSetting("SplashScreen", "FALSE");
        if (c.stored)
            WriteRawSetting("SpellCheck", c.stored);
        CDiaryDlg window;
        MainWindowGuard windowGuard(window);
        ASSERT_TRUE(OpenMainWindow(window));
        const HMENU menu = GetSystemMenu(window.m_hWnd, FALSE);
        wchar_t text[64] = L"";
        GetMenuStringW(menu, IDM_CHECK_SPELLING, text, 64, MF_BYCOMMAND);
        EXPECT_EQ(Utf8FromWide(text), "Chec&k Spelling");
        GetMenuStringW(menu, IDM_SPELL_LANGUAGE, text, 64, MF_BYCOMMAND);
        EXPECT_EQ(Utf8FromWide(text), "Spelling &Language...");
        EXPECT_EQ((GetMenuState(menu, IDM_CHECK_SPELLING, MF_BYCOMMAND) & MF_CHECKED) != 0, c.on);
        EXPECT_EQ(GetMenuState(menu, IDM_CHECK_SPELLING, MF_BYCOMMAND) & MF_GRAYED, 0u);
        const HWND windowEdit = GetDlgItem(window.m_hWnd, IDC_ENTRY_EDIT);
        SetFocus(windowEdit);
        TypeText(windowEdit, kTyped);
        const size_t marks = c.on ? 2 : 0;
        PumpUntil([&] { return window.MisspeltShown().size() == marks; }, 3000);
        Pump(400);
        EXPECT_EQ(window.MisspeltShown().size(), marks);

        SendMessageA(window.m_hWnd, WM_SYSCOMMAND, IDM_CHECK_SPELLING, 0);
        Pump();
        EXPECT_EQ(Setting("SpellCheck"), c.afterSwitch);
        const RawValue stored = ReadWideValue("SpellCheck");
        EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(stored.data, StoredBytes(c.afterSwitch));
        EXPECT_EQ((GetMenuState(menu, IDM_CHECK_SPELLING, MF_BYCOMMAND) & MF_CHECKED) != 0, !c.on);
        EXPECT_EQ(window.MisspeltShown().size(), c.on ? 0u : 2u);
        EXPECT_EQ(WindowText(windowEdit), kTyped);
    }
}

// No dictionary: the items are greyed, the tooltip over them says why, and
// the entry works as before.
TEST_F(Spelling, NoDictionaryGreysTheItemsAndSaysWhy) {
    const std::string dictionaries = DictionaryFolder(false);
    Open();
    EXPECT_TRUE(SystemMenuState(IDM_CHECK_SPELLING) & MF_GRAYED);
    EXPECT_TRUE(SystemMenuState(IDM_SPELL_LANGUAGE) & MF_GRAYED);
    const std::string why = "No Spelling Dictionary Is Installed: Windows Has None, And " +
                            dictionaries + " Holds No .aff And .dic Pair";
    EXPECT_EQ(dlg.SpellingUnavailable(), why);

    const HMENU menu = GetSystemMenu(dlg.m_hWnd, FALSE);
    SendMessageW(dlg.m_hWnd, WM_MENUSELECT, MAKEWPARAM(IDM_CHECK_SPELLING, MF_GRAYED | MF_SYSMENU),
                 reinterpret_cast<LPARAM>(menu));
    wchar_t tip[512] = L"";
    TTTOOLINFOW tool = {};
    tool.cbSize = sizeof tool;
    tool.hwnd = dlg.m_hWnd;
    tool.uId = 1;
    tool.lpszText = tip;
    SendMessageW(dlg.SpellingTip(), TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(Utf8FromWide(tip), why);
    EXPECT_TRUE(IsWindowVisible(dlg.SpellingTip()));
    SendMessageW(dlg.m_hWnd, WM_EXITMENULOOP, TRUE, 0);
    EXPECT_FALSE(IsWindowVisible(dlg.SpellingTip()));

    TypeInEdit(kTyped);
    Pump(400);
    EXPECT_TRUE(dlg.MisspeltShown().empty());
    EXPECT_EQ(EditText(), kTyped);
    // The right-click gives the edit's own menu.
    const OpenMenu own = RightClick(11, [](const OpenMenu&) { return -1; });
    EXPECT_EQ(Position(own.items, "&Add To Dictionary"), -1);
}

// A pair dropped into the folder is offered beside en_US; choosing it
// stores its tag and the marks follow the new language at once. Hunspell
// reads it from a folder whose name no code page holds. A pair
// that cannot be read greys the check with the reason.
TEST_F(Spelling, ALanguageDroppedIntoTheFolder) {
    const std::string dictionaries = DictionaryFolder(true);
    WriteFileBytes(dictionaries + "\\xx_QQ.aff", "SET UTF-8\nTRY ehtr\n");
    WriteFileBytes(dictionaries + "\\xx_QQ.dic", "3\nteh\nrecieve\nI\n");
    WriteFileBytes(dictionaries + "\\yy_BAD.aff", "SET UTF-8\n");
    WriteFileBytes(dictionaries + "\\yy_BAD.dic", "");
    Open();
    TypeAndWait(kTyped, 2);
    // The caret off the last word, which counts as typed until it leaves.
    SendMessageW(edit, EM_SETSEL, 0, 0);
    Pump();

    std::vector<std::string> listed;
    const auto choose = [&](const char* tag) {
        return DialogAnswers(kLanguageCaption, {[&listed, tag](HWND dialog) {
                                 const HWND list = GetDlgItem(dialog, IDC_SPELL_LANGUAGES);
                                 listed.clear();
                                 for (int i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
                                     wchar_t line[256] = L"";
                                     SendMessageW(list, LB_GETTEXT, i,
                                                  reinterpret_cast<LPARAM>(line));
                                     listed.push_back(Utf8FromWide(line));
                                     if (listed.back().find(tag) != std::string::npos)
                                         SendMessageW(list, LB_SETCURSEL, i, 0);
                                 }
                                 SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
                             }},
                             IDCANCEL);
    };
    {
        const DialogAnswers answers = choose("xx-QQ");
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_SPELL_LANGUAGE, 0);
        EXPECT_TRUE(answers.AllTaken());
    }
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_NE(listed[0].find("en-US"), std::string::npos) << listed[0];
    EXPECT_EQ(listed[1], "xx-QQ");
    EXPECT_EQ(listed[2], "yy-BAD");
    EXPECT_EQ(Setting("SpellLanguage"), "xx-QQ");
    EXPECT_EQ(dlg.SpellingLanguage(), "xx-QQ");
    EXPECT_EQ(Marked(), std::vector<std::string>{"letter"});
    {
        const Capture shot(edit);
        EXPECT_EQ(RedUnder(edit, shot, 10, 13), 0) << "teh";
        EXPECT_GT(RedUnder(edit, shot, 14, 19), 0) << "letter";
    }
    // The broken pair is refused with its reason; the language stays.
    {
        const DialogAnswers answers = choose("yy-BAD");
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_SPELL_LANGUAGE, 0);
    }
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{
                  "The Spelling Dictionary For yy-BAD Cannot Be Used: its .dic file is empty"});
    EXPECT_EQ(Setting("SpellLanguage"), "xx-QQ");
    // Stored, it greys the check at the next start, with the reason.
    WriteRawSetting("SpellLanguage", "yy-BAD");
    CDiaryDlg next;
    MainWindowGuard nextGuard(next, MainWindowGuard::Settings::Keep);
    ASSERT_TRUE(OpenMainWindow(next));
    const HWND nextEdit = GetDlgItem(next.m_hWnd, IDC_ENTRY_EDIT);
    SetFocus(nextEdit);
    TypeText(nextEdit, kTyped);
    EXPECT_TRUE(PumpUntil([&] { return !next.SpellingUnavailable().empty(); }, 3000));
    EXPECT_EQ(next.SpellingUnavailable(),
              "The Spelling Dictionary For yy-BAD Cannot Be Used: its .dic file is empty");
    const HMENU nextMenu = GetSystemMenu(next.m_hWnd, FALSE);
    EXPECT_TRUE(GetMenuState(nextMenu, IDM_CHECK_SPELLING, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(nextMenu, IDM_SPELL_LANGUAGE, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(next.MisspeltShown().empty());
}

// At the lock every word the spelling held goes; after the unlock the
// words are checked anew.
TEST_F(Spelling, TheLockDropsTheCache) {
    Open();
    SetPassword();
    TypeAndWait(kTyped, 2);
    EXPECT_GT(dlg.SpellingCachedWords(), 0u);
    size_t cachedWhileLocked = 99;
    size_t marksWhileLocked = 99;
    const DialogAnswers answers(kOpenCaption, {[&](HWND dialog) {
                                    cachedWhileLocked = dlg.SpellingCachedWords();
                                    marksWhileLocked = dlg.MisspeltShown().size();
                                    SetDlgItemTextW(dialog, IDC_OPEN_PASSWORD, L"s3cret");
                                    SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
                                }});
    PostMessageA(dlg.m_hWnd, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    ASSERT_TRUE(PumpUntil([&] { return answers.Came() == 1 && !dlg.IsLocked(); }));
    EXPECT_EQ(cachedWhileLocked, 0u);
    EXPECT_EQ(marksWhileLocked, 0u);
    EXPECT_EQ(EditText(), kTyped);
    EXPECT_TRUE(WaitForMarks(2));
}

// At 144 DPI the wave is taller than at 96, and still under the word.
TEST_F(Spelling, TheUnderlineFollowsTheScale) {
    Open();
    TypeAndWait(kTyped, 2);
    std::set<int> rows96;
    EXPECT_GT(RedUnder(edit, Capture(edit), 10, 13, &rows96), 0);
    RECT place = {};
    GetWindowRect(dlg.m_hWnd, &place);
    RECT suggested = {place.left, place.top, place.left + (place.right - place.left) * 3 / 2,
                      place.top + (place.bottom - place.top) * 3 / 2};
    SendMessageW(dlg.m_hWnd, WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    Pump();
    ASSERT_TRUE(WaitForMarks(2));
    std::set<int> rows144;
    const Capture shot(edit);
    EXPECT_GT(RedUnder(edit, shot, 10, 13, &rows144), 0);
    EXPECT_EQ(RedUnder(edit, shot, 14, 19), 0) << "letter";
    // Its height and its line's width, half as large again.
    ASSERT_FALSE(rows96.empty());
    EXPECT_GE(rows144.size() * 2, rows96.size() * 3)
        << rows96.size() << " rows at 96 DPI, " << rows144.size() << " at 144";
}

namespace {

// The Windows Spell Checking API as a test stands for it: a factory of
// two languages whose checker knows a few misspelt words and records the
// words added. The objects live on the test's stack; the enumerations it
// hands out are freed by their last Release.
class FakeStrings : public IEnumString {
public:
    explicit FakeStrings(std::vector<std::wstring> strings) : m_strings(std::move(strings)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG count, LPOLESTR* out, ULONG* got) override {
        ULONG given = 0;
        for (; given < count && m_next < m_strings.size(); ++given, ++m_next) {
            const std::wstring& s = m_strings[m_next];
            out[given] = static_cast<LPOLESTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(wchar_t)));
            std::copy(s.c_str(), s.c_str() + s.size() + 1, out[given]);
        }
        if (got)
            *got = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reset() override {
        m_next = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumString**) override { return E_NOTIMPL; }

private:
    std::vector<std::wstring> m_strings;
    size_t m_next = 0;
    ULONG m_refs = 1;
};

class FakeError : public ISpellingError {
public:
    explicit FakeError(ULONG length) : m_length(length) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }
    HRESULT STDMETHODCALLTYPE get_StartIndex(ULONG* value) override {
        *value = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Length(ULONG* value) override {
        *value = m_length;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CorrectiveAction(CORRECTIVE_ACTION* value) override {
        *value = CORRECTIVE_ACTION_GET_SUGGESTIONS;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Replacement(LPWSTR* value) override {
        *value = nullptr;
        return E_NOTIMPL;
    }

private:
    ULONG m_length;
    ULONG m_refs = 1;
};

class FakeErrors : public IEnumSpellingError {
public:
    explicit FakeErrors(ULONG length) : m_length(length) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }
    HRESULT STDMETHODCALLTYPE Next(ISpellingError** error) override {
        if (m_length == 0) {
            *error = nullptr;
            return S_FALSE;
        }
        *error = new FakeError(m_length);
        m_length = 0;
        return S_OK;
    }

private:
    ULONG m_length;
    ULONG m_refs = 1;
};

class FakeChecker : public ISpellChecker {
public:
    std::set<std::wstring> misspelt = {L"teh", L"letter"};
    std::vector<std::wstring> added;
    std::vector<std::wstring> checked;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE get_LanguageTag(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Check(LPCWSTR text, IEnumSpellingError** errors) override {
        checked.push_back(text);
        const bool wrong = misspelt.count(text) != 0 &&
                           std::find(added.begin(), added.end(), std::wstring(text)) == added.end();
        *errors = new FakeErrors(wrong ? static_cast<ULONG>(wcslen(text)) : 0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Suggest(LPCWSTR word, IEnumString** found) override {
        *found = new FakeStrings(std::wstring(word) == L"teh"
                                     ? std::vector<std::wstring>{L"the", L"ten", L"tea"}
                                     : std::vector<std::wstring>{});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Add(LPCWSTR word) override {
        added.push_back(word);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Ignore(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AutoCorrect(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOptionValue(LPCWSTR, BYTE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_OptionIds(IEnumString**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Id(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_LocalizedName(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_SpellCheckerChanged(ISpellCheckerChangedEventHandler*,
                                                      DWORD*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_SpellCheckerChanged(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOptionDescription(LPCWSTR, IOptionDescription**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ComprehensiveCheck(LPCWSTR, IEnumSpellingError**) override {
        return E_NOTIMPL;
    }
};

class FakeFactory : public ISpellCheckerFactory {
public:
    std::vector<std::wstring> languages = {L"en-US", L"de-DE"};
    FakeChecker checker;
    std::vector<std::wstring> created;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE get_SupportedLanguages(IEnumString** found) override {
        *found = new FakeStrings(languages);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsSupported(LPCWSTR tag, BOOL* supported) override {
        *supported =
            std::find(languages.begin(), languages.end(), std::wstring(tag)) != languages.end();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateSpellChecker(LPCWSTR tag, ISpellChecker** made) override {
        created.push_back(tag);
        *made = &checker;
        return S_OK;
    }
    ULONG refs = 1;
};

} // namespace

TEST(WindowsSpellEngine, ThroughTheInterface) {
    FakeFactory factory;
    {
        WindowsSpellEngine engine(&factory);
        spelling::SpellEngine& any = engine;
        const std::vector<spelling::SpellLanguage> languages = any.Languages();
        ASSERT_EQ(languages.size(), 2u);
        EXPECT_EQ(languages[0].tag, "en-US");
        EXPECT_EQ(languages[1].tag, "de-DE");
        std::string why;
        EXPECT_EQ(any.Open("fr-FR", &why), nullptr);
        EXPECT_EQ(why, "Windows has no spelling for fr-FR");
        std::unique_ptr<spelling::SpellDictionary> dictionary = any.Open("en-US", &why);
        ASSERT_TRUE(dictionary);
        EXPECT_EQ(factory.created, std::vector<std::wstring>{L"en-US"});
        EXPECT_FALSE(dictionary->IsCorrect("teh"));
        EXPECT_TRUE(dictionary->IsCorrect("the"));
        EXPECT_EQ(dictionary->Suggest("teh"), (std::vector<std::string>{"the", "ten", "tea"}));
        EXPECT_TRUE(dictionary->Suggest("letter").empty());
        dictionary->Add("teh");
        EXPECT_EQ(factory.checker.added, std::vector<std::wstring>{L"teh"});
        EXPECT_TRUE(dictionary->IsCorrect("teh"));
        EXPECT_EQ(dictionary->Scripts(), spelling::ScriptBit(spelling::Script::Latin));
    }
    EXPECT_EQ(factory.refs, 1u) << "the engine let go of the factory";
}

// Where Windows has its engine, the window checks with it and not with the
// dictionaries beside the program; where it has no language, with them.
TEST_F(Spelling, TheWindowsEngineWhereItHasALanguage) {
    struct Case {
        const char* what;
        std::vector<std::wstring> languages;
        std::vector<std::string> marked;
    };
    const Case cases[] = {
        {"the API with languages", {L"en-US", L"de-DE"}, {"teh", "letter"}},
        {"the API without a language", {}, {"recieve", "teh"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::Reset();
        DeleteSettingsKey();
        WriteRawSetting("SplashScreen", "FALSE");
        FakeFactory factory;
        factory.languages = c.languages;
        fake::spellCheckerFactory = &factory;
        {
            CDiaryDlg window;
            MainWindowGuard windowGuard(window);
            ASSERT_TRUE(OpenMainWindow(window));
            const HWND windowEdit = GetDlgItem(window.m_hWnd, IDC_ENTRY_EDIT);
            SetFocus(windowEdit);
            TypeText(windowEdit, kTyped);
            EXPECT_TRUE(
                PumpUntil([&] { return window.MisspeltShown().size() == c.marked.size(); }));
            const std::wstring text = WideFromUtf8(kTyped);
            std::vector<std::string> marked;
            for (const spelling::TextRange& range : window.MisspeltShown())
                marked.push_back(Utf8FromWide(text.substr(range.begin, range.end - range.begin)));
            EXPECT_EQ(marked, c.marked);
            EXPECT_EQ(window.SpellingLanguage(), "en-US");
        }
        fake::spellCheckerFactory = nullptr;
        EXPECT_EQ(factory.refs, 1u);
    }
}
