// A live main window for tests, made without a loop of its own so that the
// test drives it, and the guard that puts the process back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/DiaryApp.h"
#include "app/DiaryDlg.h"
#include "settings/SettingsStore.h"
#include "tests/win/FakeSeams.h"
#include "tests/win/WinTestUtil.h"

// A setting as the program reads it.
inline CString Setting(const char* name) {
    CString value;
    ReadSetting(name, &value);
    return value;
}

// Pastes more than the edit takes, then types one more character: it must
// hold exactly its limit of characters.
inline void ExpectEditStopsAt(HWND edit, int limit) {
    SetFocus(edit);
    Pump();
    const std::string pasted(static_cast<size_t>(limit) + 905, 'a');
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pasted.c_str()));
    EXPECT_EQ(GetWindowTextLengthA(edit), limit);
    TypeText(edit, "b");
    EXPECT_EQ(GetWindowTextLengthA(edit), limit);
}

// What a main window's test changes in the process, put back when the guard
// goes, even when a failed assertion ends the test midway: the window is
// destroyed without a save prompt, theApp has no main window, and the
// settings key is closed and, unless kept for the test to look at, gone.
class MainWindowGuard {
public:
    enum class Settings { Delete, Keep };
    explicit MainWindowGuard(CDiaryDlg& dlg, Settings settings = Settings::Delete)
        : m_dlg(dlg), m_settings(settings) {}
    ~MainWindowGuard() {
        m_dlg.m_bModified = FALSE;
        if (m_dlg.m_hWnd)
            m_dlg.DestroyWindow();
        theApp.m_pMainWnd = nullptr;
        CloseSettingsRegistryKey();
        if (m_settings == Settings::Delete)
            DeleteSettingsKey();
    }
    MainWindowGuard(const MainWindowGuard&) = delete;
    MainWindowGuard& operator=(const MainWindowGuard&) = delete;

private:
    CDiaryDlg& m_dlg;
    const Settings m_settings;
};

// Makes the application's main window without a loop of its own and brings
// it to the front.
inline ::testing::AssertionResult OpenMainWindow(CDiaryDlg& dlg) {
    theApp.m_pMainWnd = &dlg;
    if (!dlg.Create())
        return ::testing::AssertionFailure() << "no window, error " << GetLastError();
    SetForegroundWindow(dlg.m_hWnd);
    Pump();
    return ::testing::AssertionSuccess();
}

// Fresh settings without the splash screen; Open makes the window, which
// opens on the test clock's day.
class LiveMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        WriteRawSetting("SplashScreen", "FALSE");
    }

    void Open() {
        ASSERT_TRUE(OpenMainWindow(dlg));
        calendar = GetDlgItem(dlg.m_hWnd, IDC_CALENDAR);
        edit = GetDlgItem(dlg.m_hWnd, IDC_ENTRY_EDIT);
    }
    void Click(int id) { ClickButton(dlg.m_hWnd, id); }
    void TypeInEdit(const std::string& text) {
        SetFocus(edit);
        Pump();
        TypeText(edit, text);
    }
    void LeaveEdit() {
        SetFocus(calendar);
        Pump();
    }
    std::string EditText() const { return WindowText(edit); }

    // Clicks the main window's button and runs the action on the dialog it
    // opens, found by its caption. If the action leaves the dialog open,
    // the dialog's button closeId closes it, so that the test goes on.
    void UseDialog(int buttonId, const char* caption, int closeId,
                   const std::function<void(HWND)>& action) {
        const DialogAnswers answers(caption, {action}, closeId);
        SendDlgItemMessageA(dlg.m_hWnd, buttonId, BM_CLICK, 0, 0);
        EXPECT_TRUE(answers.AllTaken());
        EXPECT_EQ(FindOwnWindow(caption), nullptr) << caption;
        EXPECT_TRUE(IsWindowEnabled(dlg.m_hWnd));
    }

    CDiaryDlg dlg;
    MainWindowGuard guard{dlg}; // declared after the window: it goes first
    HWND calendar = nullptr;
    HWND edit = nullptr;
};
