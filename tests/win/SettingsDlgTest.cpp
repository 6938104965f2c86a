// The settings dialog driven through its real radio buttons, edit, buttons
// and keys, storing into the real registry of the test prefix.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/DiaryApp.h"
#include "app/DiaryDlg.h"
#include "dialogs/SettingsDlg.h"
#include "settings/SettingsStore.h"
#include "tests/win/FakeSeams.h"
#include "tests/win/MainWindowFixture.h"
#include "tests/win/SettingsTestUtil.h"
#include "tests/win/WinTestUtil.h"

namespace {

// Drives the settings dialog with clicks and keys and checks what it leaves in the registry, what
// its controls show and whether it has ended. The fixture tests seed raw LoadType and LoadPath
// values, open a modeless dialog over them, act on it, then read the raw bytes back. Seeds usually
// lack the padding the dialog writes, so equal text still reveals whether a write took place.
// Values must be seeded before Open, because the dialog takes its starting choice from them. The
// last test reaches the same dialog through the main window's button and a real modal loop.
const int kRadios[] = {IDC_NEW, IDC_LOAD_LAST, IDC_LOAD_SPECIFY};

// A raw value as an earlier run or another program left it: the text and one
// zero byte, so that any write by the dialog (256 bytes) shows.
std::string Unwritten(const std::string& text) {
    // The appended zero makes the value text length plus one byte: "Last" becomes 5 bytes, which
    // can't equal a 256-byte write of the same text.
    return text + std::string(1, '\0');
}

// Holds one dialog at a time. Tests that loop over cases destroy the window at the end of each
// pass, before Open replaces the object.
class SettingsDialog : public OpenedSettingsKey {
protected:
    void TearDown() override {
        // Also runs after a failed assertion, when a test may have stopped with its window still
        // open. The window goes before the base class cleans up.
        if (dlg && dlg->m_hWnd)
            dlg->DestroyWindow();
        OpenedSettingsKey::TearDown();
    }
    void Open() {
        // Each opening is a new dialog, given the diary file open now.
        dlg.emplace(currentFile);
        // A failed ASSERT here returns from Open alone, not from the calling test.
        ASSERT_TRUE(OpenModeless(*dlg)) << "no window, error " << GetLastError();
        // Fetched anew on each opening, since the handle belongs to the window just created.
        edit = GetDlgItem(dlg->m_hWnd, IDC_LOAD_PATH);
    }
    HWND Item(int id) const { return GetDlgItem(dlg->m_hWnd, id); }
    void Click(int id) { ClickButton(dlg->m_hWnd, id); }
    bool Checked(int id) const { return SendMessageA(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    bool EditReadOnly() const { return (GetWindowLongA(edit, GWL_STYLE) & ES_READONLY) != 0; }
    // Needs a writable edit, so callers open under "Specify" first. Selecting 0 to -1 covers the
    // whole text, WM_CLEAR deletes it, and the new text then arrives as typing.
    void ReplaceEditText(const std::string& text) {
        SetFocus(edit);
        Pump();
        SendMessageA(edit, EM_SETSEL, 0, -1);
        SendMessageA(edit, WM_CLEAR, 0, 0);
        TypeText(edit, text);
    }
    // Exactly the one radio button is checked, and the edit is writable
    // exactly while it is "Specify a Diary file to load".
    void ExpectChoice(int id) const {
        for (const int radio : kRadios)
            EXPECT_EQ(Checked(radio), radio == id) << radio;
        EXPECT_EQ(EditReadOnly(), id != IDC_LOAD_SPECIFY);
    }

    // Optional so that Open can construct a fresh dialog in place with the current file.
    std::optional<CSettingsDlg> dlg;
    CString currentFile; // the main window's diary file
    HWND edit = nullptr;
};

TEST_F(SettingsDialog, OpensOnTheStoredChoiceShowingThePathAndWritingNothing) {
    struct Case {
        const char* loadType; // nullptr: absent
        int selected;
    };
    // Matching is exact: "last" in lower case and "Specify " with a trailing space both fall back
    // to New, as do absent, empty and unknown values.
    const Case cases[] = {
        {nullptr, IDC_NEW},      {"New", IDC_NEW},
        {"Last", IDC_LOAD_LAST}, {"Specify", IDC_LOAD_SPECIFY},
        {"last", IDC_NEW},       {"Specify ", IDC_NEW},
        {"", IDC_NEW},           {"Bogus", IDC_NEW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loadType ? c.loadType : "(absent)");
        DeleteSettingsKey();
        // The open handle still refers to the deleted key, so it is closed and the key reopened
        // before values are written.
        CloseSettingsRegistryKey();
        ASSERT_EQ(OpenSettingsRegistryKey(), ERROR_SUCCESS);
        if (c.loadType)
            WriteRawValue("LoadType", REG_SZ, Unwritten(c.loadType));
        WriteRawValue("LoadPath", REG_SZ, Unwritten("C:\\diaries\\2002.tmb"));

        Open();

        ExpectChoice(c.selected);
        EXPECT_EQ(WindowText(edit), "C:\\diaries\\2002.tmb");
        EXPECT_EQ(GetFocus(), Item(IDOK));
        // The path is 19 characters, so 20 bytes must come back; opening alone may not rewrite it.
        EXPECT_EQ(ReadRawValue("LoadPath").data, Unwritten("C:\\diaries\\2002.tmb"));
        if (c.loadType)
            EXPECT_EQ(ReadRawValue("LoadType").data, Unwritten(c.loadType));
        else
            EXPECT_EQ(ReadRawValue("LoadType").status, ERROR_FILE_NOT_FOUND);
        dlg->DestroyWindow();
    }
}

TEST_F(SettingsDialog, EachRadioClickStoresItsChoiceAndItsPathAtOnce) {
    struct Case {
        int radio;
        const char* currentFile;
        const char* loadType;
        const char* loadPath;
    };
    // Typed, stored and current paths all differ, so the expected LoadPath shows its source:
    // nothing for New, the current file for Last, the edit for Specify.
    const Case cases[] = {
        {IDC_NEW, "C:\\current.tmb", "New", ""},
        {IDC_LOAD_LAST, "C:\\current.tmb", "Last", "C:\\current.tmb"},
        {IDC_LOAD_LAST, "", "Last", ""}, // an unnamed diary: nothing opens next time
        {IDC_LOAD_SPECIFY, "C:\\current.tmb", "Specify", "C:\\typed.tmb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loadType + std::string(" ") + c.currentFile);
        // Starting from "Specify" keeps the edit writable for the typing below. It also makes the
        // last case a click on the button already selected.
        WriteRawValue("LoadType", REG_SZ, Unwritten("Specify"));
        WriteRawValue("LoadPath", REG_SZ, Unwritten("C:\\stored.tmb"));
        currentFile = c.currentFile;
        Open();
        ReplaceEditText("C:\\typed.tmb");

        Click(c.radio);

        ExpectChoice(c.radio);
        EXPECT_EQ(ReadRawValue("LoadType").data, StoredForm(c.loadType));
        EXPECT_EQ(ReadRawValue("LoadPath").data, StoredForm(c.loadPath));
        // Storing another path, or an empty one, leaves the edit's text alone.
        EXPECT_EQ(WindowText(edit), "C:\\typed.tmb");
        EXPECT_FALSE(dlg->IsEnded());
        dlg->DestroyWindow();
    }
}

TEST_F(SettingsDialog, ClickingTheSelectedLastAgainRefreshesThePathToTheCurrentFile) {
    WriteRawValue("LoadType", REG_SZ, Unwritten("Last"));
    WriteRawValue("LoadPath", REG_SZ, Unwritten("C:\\old.tmb"));
    currentFile = "C:\\now.tmb";
    Open();
    ExpectChoice(IDC_LOAD_LAST);

    // The button is already checked, yet the click must still store, replacing the old path.
    Click(IDC_LOAD_LAST);

    EXPECT_EQ(ReadRawValue("LoadType").data, StoredForm("Last"));
    EXPECT_EQ(ReadRawValue("LoadPath").data, StoredForm("C:\\now.tmb"));
    EXPECT_EQ(WindowText(edit), "C:\\old.tmb");
}

TEST_F(SettingsDialog, SpecifyAfterLastStoresTheTextTheEditStillShows) {
    WriteRawValue("LoadType", REG_SZ, Unwritten("Specify"));
    WriteRawValue("LoadPath", REG_SZ, Unwritten("C:\\typed.tmb"));
    currentFile = "C:\\current.tmb";
    Open();

    // Overwrites the stored path while the edit keeps "C:\\typed.tmb", the one place the next
    // Specify click can get it from.
    Click(IDC_LOAD_LAST);
    EXPECT_EQ(ReadRawValue("LoadPath").data, StoredForm("C:\\current.tmb"));
    Click(IDC_LOAD_SPECIFY);

    ExpectChoice(IDC_LOAD_SPECIFY);
    EXPECT_EQ(ReadRawValue("LoadPath").data, StoredForm("C:\\typed.tmb"));
}

TEST_F(SettingsDialog, ReadOnlyEditTakesNoTyping) {
    WriteRawValue("LoadPath", REG_SZ, Unwritten("C:\\a.tmb"));
    Open();
    ExpectChoice(IDC_NEW);
    SetFocus(edit);
    Pump();
    TypeText(edit, "xyz");
    EXPECT_EQ(WindowText(edit), "C:\\a.tmb");

    Click(IDC_LOAD_SPECIFY);
    SetFocus(edit);
    Pump();
    // "C:\\a.tmb" has 8 characters, so position 8 appends.
    SendMessageA(edit, EM_SETSEL, 8, 8); // after the last character
    TypeText(edit, "x");
    EXPECT_EQ(WindowText(edit), "C:\\a.tmbx");
}

// The typed path is stored when the dialog ends, and only under "Specify".
TEST_F(SettingsDialog, OkAndEnterStoreTheTypedPathOnlyUnderSpecify) {
    const std::string s255(255, 'p');
    struct Case {
        const char* name;
        std::string typed;
        int clickAfterTyping; // 0: none
        bool enter;           // Enter in the edit rather than a click on OK
        std::string loadType;
        std::string loadPath;
    };
    // The too long case types 258 characters and keeps 255, which with the closing zero fill 256
    // bytes. In the last two cases the click has already stored its own path, and ending the
    // dialog must not put the typed one back.
    const Case cases[] = {
        {"OK", "D:\\mine.tmb", 0, false, "Specify", "D:\\mine.tmb"},
        {"Enter", "D:\\mine.tmb", 0, true, "Specify", "D:\\mine.tmb"},
        {"empty path", "", 0, false, "Specify", ""},
        {"too long", s255 + "qqq", 0, false, "Specify", s255},
        {"then New", "D:\\mine.tmb", IDC_NEW, false, "New", ""},
        {"then Last", "D:\\mine.tmb", IDC_LOAD_LAST, true, "Last", "C:\\current.tmb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRawValue("LoadType", REG_SZ, StoredForm("Specify"));
        WriteRawValue("LoadPath", REG_SZ, StoredForm("C:\\before.tmb"));
        currentFile = "C:\\current.tmb";
        Open();

        ReplaceEditText(c.typed);
        // Typing by itself stores nothing.
        EXPECT_EQ(ReadRawValue("LoadPath").data, StoredForm("C:\\before.tmb"));
        if (c.clickAfterTyping)
            Click(c.clickAfterTyping);
        if (c.enter)
            PressKey(dlg->m_hWnd, edit, VK_RETURN);
        else
            Click(IDOK);

        EXPECT_TRUE(dlg->IsEnded());
        EXPECT_EQ(dlg->GetModalResult(), IDOK);
        EXPECT_EQ(ReadRawValue("LoadType").data, StoredForm(c.loadType));
        EXPECT_EQ(ReadRawValue("LoadPath").data, StoredForm(c.loadPath));
        dlg->DestroyWindow();
    }
}

TEST_F(SettingsDialog, OkUnderAnotherChoiceWritesNothing) {
    WriteRawValue("LoadType", REG_SZ, Unwritten("Last"));
    WriteRawValue("LoadPath", REG_SZ, Unwritten("C:\\last.tmb"));
    currentFile = "C:\\current.tmb";
    Open();

    Click(IDOK);

    // The dialog ends, but both values keep their short seeded form, so not even identical text
    // was written back.
    EXPECT_TRUE(dlg->IsEnded());
    EXPECT_EQ(ReadRawValue("LoadType").data, Unwritten("Last"));
    EXPECT_EQ(ReadRawValue("LoadPath").data, Unwritten("C:\\last.tmb"));
}

TEST_F(SettingsDialog, EscAndAdjustDateTimeStartTheControlPanelEachTimeAndKeepTheDialog) {
    Open();
    ExpectChoice(IDC_NEW);
    for (int i = 0; i < 3; ++i)
        PressKey(dlg->m_hWnd, GetFocus(), VK_ESCAPE);
    PressKey(dlg->m_hWnd, edit, VK_ESCAPE);
    Click(IDCANCEL);
    Click(IDCANCEL);

    // Three Esc presses at the current focus, one in the edit and two button clicks make six.
    ASSERT_EQ(fake::winExecs.size(), 6u);
    for (const fake::WinExecCall& call : fake::winExecs) {
        EXPECT_EQ(call.commandLine, "control date/time");
        EXPECT_EQ(call.show, static_cast<UINT>(SW_SHOWNORMAL));
    }
    EXPECT_FALSE(dlg->IsEnded());
    EXPECT_TRUE(IsWindowVisible(dlg->m_hWnd));
    EXPECT_EQ(ReadRawValue("LoadType").status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadRawValue("LoadPath").status, ERROR_FILE_NOT_FOUND);
}

// From the main window's button: a modal run that only OK ends.
TEST(SettingsDialogModal, SettingsButtonRunsTheDialogUntilOk) {
    DeleteSettingsKey();
    WriteRawSetting("SplashScreen", "FALSE");
    CDiaryDlg main;
    MainWindowGuard guard(main);
    ASSERT_TRUE(OpenMainWindow(main));
    HWND settings = nullptr;
    bool mainDisabled = false;
    // Set up before the Settings click, because that click does not return until the modal run
    // ends.
    RunInModalLoop([&] {
        settings = FindOwnWindow("A Tamsel Diary - Settings");
        if (!settings)
            return;
        // Saved now, since the main window is enabled again once the dialog closes.
        mainDisabled = !IsWindowEnabled(main.m_hWnd);
        SendMessageA(GetDlgItem(settings, IDC_LOAD_LAST), BM_CLICK, 0, 0);
        PressKey(settings, GetFocus(), VK_ESCAPE);
        PressKey(settings, GetDlgItem(settings, IDOK), VK_RETURN);
        // Reached with a visible window only if Enter failed to end the dialog.
        if (IsWindow(settings) && IsWindowVisible(settings))
            SendMessageA(settings, WM_COMMAND, IDOK, 0); // do not hang the run
    });
    SendMessageA(GetDlgItem(main.m_hWnd, IDC_SETTINGS), BM_CLICK, 0, 0);
    Pump();

    EXPECT_NE(settings, nullptr);
    EXPECT_TRUE(mainDisabled);
    EXPECT_FALSE(IsWindow(settings));
    EXPECT_TRUE(IsWindowEnabled(main.m_hWnd));
    ASSERT_EQ(fake::winExecs.size(), 1u);
    EXPECT_EQ(fake::winExecs[0].commandLine, "control date/time");
    EXPECT_EQ(ReadRawValue("LoadType").data, StoredForm("Last"));
    // No diary file is named in this run, so Last stores an empty path.
    EXPECT_EQ(ReadRawValue("LoadPath").data, StoredForm(""));
}

} // namespace
