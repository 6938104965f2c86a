// The splash screen: its check box, its OK button, the keys it ignores, and
// the main window's start-up that shows it unless it is switched off.
#include <gtest/gtest.h>

#include <string>

#include "app/DiaryApp.h"
#include "app/DiaryDlg.h"
#include "dialogs/SplashDlg.h"
#include "settings/SettingsStore.h"
#include "tests/win/FakeSeams.h"
#include "tests/win/MainWindowFixture.h"
#include "tests/win/SettingsTestUtil.h"
#include "tests/win/WinTestUtil.h"

namespace {

// The visible splash screen of this thread; it has no caption to find it by.
HWND FindSplash() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM param) -> BOOL {
            if (IsWindowVisible(hwnd) && GetDlgItem(hwnd, IDC_SPLASH_SHOW)) {
                *reinterpret_cast<HWND*>(param) = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

class SplashScreen : public OpenedSettingsKey {
protected:
    void TearDown() override {
        if (dlg.m_hWnd)
            dlg.DestroyWindow();
        OpenedSettingsKey::TearDown();
    }
    void Open() {
        ASSERT_TRUE(OpenModeless(dlg)) << "no window, error " << GetLastError();
        check = GetDlgItem(dlg.m_hWnd, IDC_SPLASH_SHOW);
    }
    void Click(int id) { ClickButton(dlg.m_hWnd, id); }

    CSplashDlg dlg;
    HWND check = nullptr;
};

TEST_F(SplashScreen, OpensWithTheBoxCheckedAndFocusedWhateverTheRegistryHolds) {
    const char* const stored[] = {nullptr, "FALSE", "TRUE", ""};
    for (const char* value : stored) {
        SCOPED_TRACE(value ? value : "(absent)");
        if (value)
            WriteRawValue("SplashScreen", REG_SZ, StoredForm(value));
        Open();
        EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(GetFocus(), check);
        dlg.DestroyWindow();
    }
}

// Only the box's state at the moment of OK counts.
TEST_F(SplashScreen, OkSwitchesTheScreenOffOnlyWhenTheBoxIsClearedThen) {
    struct Case {
        int boxClicks;
        bool switchedOff;
    };
    const Case cases[] = {{0, false}, {1, true}, {2, false}, {3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxClicks);
        DeleteSettingsKey();
        CloseSettingsRegistryKey();
        ASSERT_EQ(OpenSettingsRegistryKey(), ERROR_SUCCESS);
        Open();
        for (int i = 0; i < c.boxClicks; ++i)
            Click(IDC_SPLASH_SHOW);

        Click(IDC_SPLASH_OK);

        EXPECT_TRUE(dlg.IsEnded());
        EXPECT_EQ(dlg.GetModalResult(), IDOK);
        const RawValue value = ReadRawValue("SplashScreen");
        if (c.switchedOff) {
            EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
            EXPECT_EQ(value.data, StoredForm("FALSE"));
        } else {
            EXPECT_EQ(value.status, ERROR_FILE_NOT_FOUND);
        }
        dlg.DestroyWindow();
    }
}

TEST_F(SplashScreen, EnterAndEscDoNothing) {
    Open();
    Click(IDC_SPLASH_SHOW); // cleared: a write would show
    SetFocus(check);
    Pump();
    for (const WPARAM key : {VK_RETURN, VK_ESCAPE, VK_RETURN, VK_ESCAPE})
        PressKey(dlg.m_hWnd, check, key);

    EXPECT_FALSE(dlg.IsEnded());
    EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(ReadRawValue("SplashScreen").status, ERROR_FILE_NOT_FOUND);
}

// A main window started as the program starts it, made without a loop of
// its own; the splash screen, when it comes, is answered from inside its
// modal loop.
class StartUp : public FreshSettingsKey {
protected:
    struct Seen {
        bool splash = false;
        bool keyOpen = false;
        bool controlsLocated = true;
        bool mainWindowVisible = true;
    };

    // Starts and closes a main window; the splash screen, if shown, is closed
    // with OK after its box is set to keepShowing.
    Seen StartMainWindow(bool keepShowing = true) {
        Seen seen;
        bool answered = false;
        CDiaryDlg main;
        MainWindowGuard guard(main, MainWindowGuard::Settings::Keep);
        theApp.m_pMainWnd = &main;
        RunInModalLoop([&] {
            answered = true;
            const HWND splash = FindSplash();
            if (!splash)
                return;
            seen.splash = true;
            seen.keyOpen = g_hSettingsKey != nullptr;
            seen.controlsLocated = main.m_pEdit != nullptr || main.m_pCalendar != nullptr;
            seen.mainWindowVisible = IsWindowVisible(main.m_hWnd) != FALSE;
            if (!keepShowing)
                SendMessageA(GetDlgItem(splash, IDC_SPLASH_SHOW), BM_CLICK, 0, 0);
            SendMessageA(GetDlgItem(splash, IDC_SPLASH_OK), BM_CLICK, 0, 0);
        });
        EXPECT_TRUE(main.Create());
        // Without a splash screen the answer runs here; it must not outlive
        // this call.
        for (int i = 0; i < 100 && !answered; ++i)
            Pump(50);
        EXPECT_TRUE(answered);
        EXPECT_TRUE(IsWindowVisible(main.m_hWnd));
        EXPECT_EQ(FindSplash(), nullptr);
        return seen;
    }
};

TEST_F(StartUp, SplashScreenShowsUnlessTheSettingIsExactlyFALSE) {
    struct Case {
        const char* stored; // nullptr: absent
        bool shows;
    };
    const Case cases[] = {
        {nullptr, true},  {"", true},       {"false", true}, {"False", true},  {"FALSE ", true},
        {" FALSE", true}, {"FALSEx", true}, {"TRUE", true},  {"FALSE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        DeleteSettingsKey();
        if (c.stored)
            WriteRawValue("SplashScreen", REG_SZ, StoredForm(c.stored));

        const Seen seen = StartMainWindow();

        EXPECT_EQ(seen.splash, c.shows);
        if (seen.splash) {
            // Right after the key is opened, before the window is prepared.
            EXPECT_TRUE(seen.keyOpen);
            EXPECT_FALSE(seen.controlsLocated);
            EXPECT_FALSE(seen.mainWindowVisible);
        }
    }
}

TEST_F(StartUp, ShownAtTheFirstStartAndNeverAgainOnceSwitchedOff) {
    EXPECT_TRUE(StartMainWindow().splash);
    EXPECT_TRUE(StartMainWindow(/*keepShowing=*/false).splash);
    EXPECT_EQ(ReadRawValue("SplashScreen").data, StoredForm("FALSE"));
    EXPECT_FALSE(StartMainWindow().splash);
    EXPECT_FALSE(StartMainWindow().splash);
}

} // namespace
