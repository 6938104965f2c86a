// Texts of any script through the real windows: into the edits with the wide
// calls and the keyboard's characters, through a save and a load, and out
// again; and the system's code page held against the core's own table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/Utf8.h"
#include "platform/SystemCodePage.h"
#include "platform/WideText.h"
#include "tests/win/DiaryWindowFixture.h"
#include "tests/win/FakeSeams.h"

namespace {

// "café 日本 😀 ok" with a line break, as UTF-16 and as UTF-8.
const std::wstring kWide = L"caf\u00E9 \u65E5\u672C \U0001F600 ok\r\n\u03A9";
const std::string kUtf8 = "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 ok\r\n\xCE\xA9";

std::wstring WideText(HWND hwnd) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Characters as the keyboard delivers them: one WM_CHAR per UTF-16 unit.
void TypeWide(HWND hwnd, const std::wstring& text) {
    for (const wchar_t c : text)
        SendMessageW(hwnd, WM_CHAR, c, 1);
}

std::string Repeat(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// The day the window opens on: today by the program's clock.
SYSTEMTIME Today() {
    SYSTEMTIME today;
    AfxGetLocalTime(&today);
    return today;
}

// Windows' own conversion of code page 1252 gives the bytes the core's table
// gives, so the native tests check the bytes that Windows writes.
TEST(SystemCodePage, Windows1252AgreesWithTheCoresTable) {
    const SystemCodePage system(1252);
    const CodePage1252 table;
    for (int b = 1; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        std::string fromSystem, fromTable;
        EXPECT_TRUE(system.ToUtf8(byte, fromSystem));
        table.ToUtf8(byte, fromTable);
        EXPECT_EQ(fromSystem, fromTable) << b;
    }
    for (char32_t c = 1; c < 0x3000; ++c) {
        std::string unicode;
        utf8::Append(c, unicode);
        std::string fromSystem, fromTable;
        const bool systemHolds = system.FromUtf8(unicode, fromSystem);
        ASSERT_EQ(systemHolds, table.FromUtf8(unicode, fromTable)) << std::hex << c;
        if (systemHolds) {
            EXPECT_EQ(fromSystem, fromTable) << std::hex << c;
        }
    }
}

TEST(SystemCodePage, ConvertsExactlyOrFails) {
    struct Case {
        UINT codePage;
        std::string unicode;
        bool holds;
        std::string bytes;
    };
    const Case cases[] = {
        {1252, "\xCE\xA9", false, ""},     // no best-fit "O" for omega
        {1252, "\xE2\x88\x9E", false, ""}, // nor "8" for infinity
        {1252, "caf\xC3\xA9 \xE2\x82\xAC", true, "caf\xE9 \x80"},
        {1253, "\xCE\xA9\xCE\xBC", true, "\xD9\xEC"},
        {932, "\xE6\x97\xA5\xE6\x9C\xAC", true, "\x93\xFA\x96\x7B"},
        {1253, "\xF0\x9F\x98\x80", false, ""},
        {1252, "bad \xFF", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + " " + ::testing::PrintToString(c.unicode));
        const SystemCodePage codePage(c.codePage);
        std::string bytes;
        EXPECT_EQ(codePage.FromUtf8(c.unicode, bytes), c.holds);
        if (c.holds) {
            EXPECT_EQ(bytes, c.bytes);
            std::string back;
            EXPECT_TRUE(codePage.ToUtf8(bytes, back));
            EXPECT_EQ(back, c.unicode);
        }
    }
    // A double-byte code page's lead byte without its trail cannot be decoded.
    std::string decoded;
    EXPECT_FALSE(SystemCodePage(932).ToUtf8("a\x93", decoded));
}

// A file in a double-byte code page with a cut character: the rest is read.
TEST(SystemCodePage, DiaryOfADoubleByteCodePageReadsWithReplacements) {
    CDiaryData diary;
    diary.ResetEntries();
    DiaryStream stream(std::string("1\x80"
                                   "5\x80"
                                   "3\x80"
                                   "2002\x80"
                                   "\x93\xFA\x96\x7B ok \x93\x80"));
    ASSERT_TRUE(diary.ReadDiary(stream, SystemCodePage(932)));
    EXPECT_EQ(diary.GetEntry(5, 3, 2002).Str(), "\xE6\x97\xA5\xE6\x9C\xAC ok \xEF\xBF\xBD");
    std::string saved;
    diary.WriteDiary(saved, SystemCodePage(932));
    // U+FFFD is not in code page 932: the text is stored as UTF-8.
    EXPECT_EQ(saved, std::string("1\x80"
                                 "5\x80"
                                 "3\x80"
                                 "2002\x80\0\x03",
                                 13) +
                         "\xE6\x97\xA5\xE6\x9C\xAC ok \xEF\xBF\xBD\x80");
}

class UnicodeText : public DiaryWindowTest {
protected:
    HWND Edit() const { return GetDlgItem(dlg.m_hWnd, IDC_ENTRY_EDIT); }
    void LeaveEdit() {
        SetFocus(GetDlgItem(dlg.m_hWnd, IDC_CALENDAR));
        Pump();
    }
    void Click(int id) {
        SendDlgItemMessageA(dlg.m_hWnd, id, BM_CLICK, 0, 0);
        Pump();
    }
    // Saves under a new name, empties the window with New and loads the file.
    std::string SaveAndReload() {
        const std::string path = folder.File("unicode.tmb");
        fake::answerFileDialog = [path](const fake::FileDialogCall&) { return path; };
        Click(IDC_SAVE_AS);
        EXPECT_FALSE(dlg.m_bModified);
        Click(IDC_NEW);
        EXPECT_EQ(WideText(Edit()), L"");
        Click(IDC_LOAD);
        EXPECT_TRUE(fake::messageBoxes.empty());
        return ReadFileBytes(path);
    }

    TempFolder folder;
};

TEST_F(UnicodeText, EntrySetAndTypedSurvivesASaveAndALoad) {
    const SYSTEMTIME today = Today();
    // On Windows an ANSI window's edit keeps its text in the code page.
    EXPECT_TRUE(IsWindowUnicode(Edit()));
    SetFocus(Edit());
    Pump();
    SetWindowTextW(Edit(), kWide.c_str());
    SendMessageW(Edit(), EM_SETSEL, kWide.size(), kWide.size());
    TypeWide(Edit(), L" \u0416\u00DF\U0001F389"); // Cyrillic, German, an emoji
    LeaveEdit();
    // Stored without setting the text anew: the caret stays behind it.
    DWORD start = 0, end = 0;
    SendMessageW(Edit(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(end, kWide.size() + 5);
    const std::string typed = kUtf8 + " \xD0\x96\xC3\x9F\xF0\x9F\x8E\x89";
    EXPECT_EQ(dlg.GetEntry(today.wDay, today.wMonth, today.wYear).Str(), typed);
    EXPECT_TRUE(dlg.m_bModified);

    const std::string file = SaveAndReload();
    // Stored as UTF-8 after its marker, its 0x80 bytes escaped.
    EXPECT_NE(file.find(std::string("\0\x03", 2) + "caf\xC3\xA9 \xE6\x97\xA5"), std::string::npos);
    EXPECT_NE(file.find(std::string("\xF0\x9F\x98\0\x01", 5)), std::string::npos);
    EXPECT_EQ(dlg.GetEntry(today.wDay, today.wMonth, today.wYear).Str(), typed);
    EXPECT_EQ(WideText(Edit()), kWide + L" \u0416\u00DF\U0001F389");
}

TEST_F(UnicodeText, TextOfTheCodePageKeepsThePlainLayout) {
    const SYSTEMTIME today = Today();
    SetWindowTextW(Edit(), L"caf\u00E9 \u20AC");
    SetFocus(Edit());
    Pump();
    LeaveEdit();
    const std::string file = SaveAndReload();
    char expected[64];
    std::snprintf(expected, sizeof expected,
                  "1\x80%d\x80%d\x80%d\x80"
                  "caf\xE9 ",
                  today.wDay, today.wMonth, today.wYear);
    EXPECT_EQ(file, std::string(expected) + std::string("\0\x01\x80", 3));
    EXPECT_EQ(WideText(Edit()), L"caf\u00E9 \u20AC");
}

TEST_F(UnicodeText, ToDoListKeepsEveryCharacter) {
    UseDialog(IDC_TODO, "A Tamsel To-Do List", IDOK,
              [](HWND todo) { SetWindowTextW(GetDlgItem(todo, IDC_TODO_EDIT), kWide.c_str()); });
    EXPECT_EQ(dlg.GetEntry(98, 98, 9999).Str(), kUtf8);
    SaveAndReload();
    UseDialog(IDC_TODO, "A Tamsel To-Do List", IDOK,
              [](HWND todo) { EXPECT_EQ(WideText(GetDlgItem(todo, IDC_TODO_EDIT)), kWide); });
    EXPECT_FALSE(dlg.m_bModified);
}

TEST_F(UnicodeText, AlarmMessageAndItsAlertKeepEveryCharacter) {
    const std::wstring message = L"\u65E5\u672C \U0001F600 \u0394";
    const std::string messageUtf8 = "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 \xCE\x94";
    UseDialog(IDC_ALARM, "A Tamsel Alarm", IDC_ALARM_OK, [&](HWND alarm) {
        SendDlgItemMessageA(alarm, IDC_ALARM_DISABLE, BM_CLICK, 0, 0);
        SYSTEMTIME at = fake::MakeTime(2002, 3, 7, 9, 5);
        SendDlgItemMessageA(alarm, IDC_ALARM_DATE, DTM_SETSYSTEMTIME, GDT_VALID,
                            reinterpret_cast<LPARAM>(&at));
        SendDlgItemMessageA(alarm, IDC_ALARM_TIME, DTM_SETSYSTEMTIME, GDT_VALID,
                            reinterpret_cast<LPARAM>(&at));
        EXPECT_TRUE(IsWindowUnicode(GetDlgItem(alarm, IDC_ALARM_MESSAGE)));
        SetWindowTextW(GetDlgItem(alarm, IDC_ALARM_MESSAGE), message.c_str());
    });
    EXPECT_EQ(dlg.GetEntry(97, 97, 9999).Str(), "07032002090510" + messageUtf8);
    SaveAndReload();
    UseDialog(IDC_ALARM, "A Tamsel Alarm", IDC_ALARM_OK, [&](HWND alarm) {
        EXPECT_EQ(WideText(GetDlgItem(alarm, IDC_ALARM_MESSAGE)), message);
    });

    fake::now = fake::MakeTime(2002, 3, 7, 9, 5, 0);
    SendMessageA(dlg.m_hWnd, WM_TIMER, IDT_CLOCK, 0);
    ASSERT_EQ(fake::messageBoxes.size(), 1u);
    EXPECT_EQ(fake::messageBoxes[0].text, messageUtf8);
}

// A longer stored message that the user changed keeps 100 of the edit's
// UTF-16 units, never half an emoji; one left as it was is kept whole.
TEST_F(UnicodeText, AlarmMessageIsCutAtWholeCharactersOnlyWhenChanged) {
    const std::string emoji = "\xF0\x9F\x98\x80"; // two UTF-16 units
    struct Case {
        const char* name;
        std::string stored;
        bool backspace; // the user deletes the last character before OK
        std::string kept;
    };
    const Case cases[] = {
        {"an emoji across the cut is dropped", std::string(99, 'x') + emoji + "yz", true,
         std::string(99, 'x')},
        {"an emoji that ends at the cut stays", std::string(98, 'x') + emoji + "yz", true,
         std::string(98, 'x') + emoji},
        {"Greek letters of two bytes each", Repeat("\xCE\xB1", 102), true, Repeat("\xCE\xB1", 100)},
        {"untouched, a long message stays whole", std::string(99, 'x') + emoji + "yz", false,
         std::string(99, 'x') + emoji + "yz"},
        {"untouched, 300 letters stay whole", std::string(300, 'w'), false, std::string(300, 'w')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.SetEntry(97, 97, 9999, ("07032002090510" + c.stored).c_str());
        UseDialog(IDC_ALARM, "A Tamsel Alarm", IDC_ALARM_OK, [&](HWND alarm) {
            const HWND message = GetDlgItem(alarm, IDC_ALARM_MESSAGE);
            if (c.backspace) {
                const int end = GetWindowTextLengthW(message);
                SendMessageW(message, EM_SETSEL, end, end);
                SendMessageW(message, WM_CHAR, VK_BACK, 1);
            }
        });
        EXPECT_EQ(dlg.GetEntry(97, 97, 9999).Str(), "07032002090510" + c.kept);
    }
}

// Pastes and keys that reach an edit's limit, each from a known text and
// caret: the limit counts UTF-16 units and may cut an emoji in two, but the
// edit never keeps the half, so what it shows is what is stored.
struct LimitCase {
    const char* name;
    std::wstring before; // the edit's text
    size_t caret;        // where the paste or the keys go
    std::wstring added;  // pasted, or typed a UTF-16 unit at a time
    bool typed;
    std::wstring after;
};

std::vector<LimitCase> LimitCases(size_t limit) {
    const std::wstring emoji = L"\U0001F600";
    const std::wstring a(limit - 1, L'a');
    return {
        {"a paste cut inside the first emoji", a, limit - 1, emoji + emoji, false, a},
        {"a paste cut inside its last emoji, in the middle", std::wstring(limit - 10, L'a'), 5,
         std::wstring(9, L'b') + emoji + L"c", false,
         std::wstring(5, L'a') + std::wstring(9, L'b') + std::wstring(limit - 15, L'a')},
        {"an emoji that ends at the limit stays", std::wstring(limit - 2, L'a'), limit - 2,
         emoji + L"x", false, std::wstring(limit - 2, L'a') + emoji},
        {"an emoji typed with one unit of room", a, limit - 1, emoji, true, a},
        {"an emoji typed into the last two units stays", std::wstring(limit - 2, L'a'), 0, emoji,
         true, emoji + std::wstring(limit - 2, L'a')},
    };
}

// Runs the case on the edit; the edit's text must be the case's after.
void ApplyLimitCase(HWND edit, const LimitCase& c) {
    SetFocus(edit);
    Pump();
    SetWindowTextW(edit, c.before.c_str());
    SendMessageW(edit, EM_SETSEL, c.caret, c.caret);
    if (c.typed)
        TypeWide(edit, c.added);
    else
        SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(c.added.c_str()));
    EXPECT_TRUE(WideText(edit) == c.after) << "length " << WideText(edit).size();
}

TEST_F(UnicodeText, EntryEditAtItsLimitKeepsNoHalfCharacter) {
    const SYSTEMTIME today = Today();
    for (const LimitCase& c : LimitCases(4095)) {
        SCOPED_TRACE(c.name);
        ApplyLimitCase(Edit(), c);
        LeaveEdit();
        EXPECT_TRUE(dlg.GetEntry(today.wDay, today.wMonth, today.wYear).Str() ==
                    Utf8FromWide(c.after));
    }
}

TEST_F(UnicodeText, ToDoEditAtItsLimitKeepsNoHalfCharacter) {
    for (const LimitCase& c : LimitCases(4095)) {
        SCOPED_TRACE(c.name);
        UseDialog(IDC_TODO, "A Tamsel To-Do List", IDOK,
                  [&](HWND todo) { ApplyLimitCase(GetDlgItem(todo, IDC_TODO_EDIT), c); });
        EXPECT_TRUE(dlg.GetEntry(98, 98, 9999).Str() == Utf8FromWide(c.after));
    }
}

TEST_F(UnicodeText, AlarmMessageAtItsLimitKeepsNoHalfCharacter) {
    for (const LimitCase& c : LimitCases(100)) {
        SCOPED_TRACE(c.name);
        // An armed alarm: its message edit takes keys.
        dlg.SetEntry(97, 97, 9999, "07032002090510");
        UseDialog(IDC_ALARM, "A Tamsel Alarm", IDC_ALARM_OK,
                  [&](HWND alarm) { ApplyLimitCase(GetDlgItem(alarm, IDC_ALARM_MESSAGE), c); });
        EXPECT_EQ(dlg.GetEntry(97, 97, 9999).Str(), "07032002090510" + Utf8FromWide(c.after));
    }
}

} // namespace
