// The About box: the version read from real executables' version records,
// its text, the browser start at every opening, and its keys.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/DiaryApp.h"
#include "app/DiaryDlg.h"
#include "dialogs/AboutDlg.h"
#include "platform/ExecutableVersion.h"
#include "settings/SettingsStore.h"
#include "tests/win/FakeSeams.h"
#include "tests/win/MainWindowFixture.h"
#include "tests/win/SettingsTestUtil.h"
#include "tests/win/WinTestUtil.h"

namespace {

// The program's path quoted, so that no "C:\Program.exe" can run instead.
const char kBrowserCommand[] = "\"C:\\Program Files\\Internet Explorer\\iexplore.exe\" "
                               "https://www.example.com/tamsel-diary/";

// A file beside the test program, where the build puts diary.exe and the
// executables made for these tests.
std::string BesideTests(const char* name) {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    // The 1 added keeps the backslash, so the name can be joined on directly: "C:\out\tests.exe"
    // leaves "C:\out\". If the path came back empty, find_last_of gives npos, npos + 1 wraps to 0,
    // and the bare name is returned.
    folder.erase(folder.find_last_of('\\') + 1);
    return folder + name;
}

// Splits at '\n' alone: a blank line inside the text counts as a line, a newline at the very end
// adds none, and a '\r' would stay on its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(FileVersion, IsTheFileVersionStringOfTheFirstTranslation) {
    // 255 characters running 0 to 9 over and over, the last one '4' (254 % 10), so a cut one place
    // off shows in the comparison.
    std::string digits;
    for (int i = 0; i < 255; ++i)
        digits += static_cast<char>('0' + i % 10);
    struct Case {
        const char* file;
        std::string expected;
    };
    const Case cases[] = {
        {"diary.exe", "3, 0, 0, 1"},
        {"version_none.exe", "(n/a)"},
        {"version_no_translation.exe", "(n/a)"},
        {"version_other_table.exe", "(n/a)"},
        {"version_long_version.exe", digits}, // 300 characters, cut to 255
        {"no such file.exe", "(n/a)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = BesideTests(c.file);
        // An absent file and one without a usable version both read "(n/a)". Without this check, a
        // test executable that was never built would pass as the case it stands for.
        if (std::string(c.file) != "no such file.exe") {
            ASSERT_TRUE(FileExists(path)) << path;
        }
        EXPECT_EQ(ReadFileVersion(path.c_str()).Str(), c.expected);
    }
}

// The window outlives a test that stops at a failed ASSERT, so it is destroyed in TearDown, which
// runs either way.
class AboutBox : public ::testing::Test {
protected:
    void TearDown() override {
        if (dlg.m_hWnd)
            dlg.DestroyWindow();
    }
    // ASSERT_TRUE returns from the function it stands in, so Open has to return void; the test
    // that called it carries on.
    void Open() { ASSERT_TRUE(OpenModeless(dlg)) << "no window, error " << GetLastError(); }

    CAboutDlg dlg;
};

// The test program carries the same version record as diary.exe.
TEST_F(AboutBox, ShowsTheRunningProgramsVersionThenTheNotice) {
    Open();
    const std::string text = WindowText(GetDlgItem(dlg.m_hWnd, IDC_ABOUT_TEXT));
    const std::vector<std::string> lines = Lines(text);

    ASSERT_EQ(lines.size(), 5u) << text;
    EXPECT_EQ(lines[0], "A Tamsel Diary v 3, 0, 0, 1");
    EXPECT_EQ(lines[0],
              "A Tamsel Diary v " + ReadFileVersion(BesideTests("diary.exe").c_str()).Str());
    // rfind with start position 0 can match only at the front, so this tests the prefix and leaves
    // the rest of the line open.
    EXPECT_EQ(lines[1].rfind("Copyright (C) ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "All rights reserved.");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "www.example.com/tamsel-diary/");
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg.m_hWnd, IDOK));

    ASSERT_EQ(fake::winExecs.size(), 1u);
    EXPECT_EQ(fake::winExecs[0].commandLine, kBrowserCommand);
    const std::string& command = fake::winExecs[0].commandLine;
    EXPECT_EQ(command.substr(command.find("https://") + 8), lines[4]); // the page the text names
    EXPECT_EQ(fake::winExecs[0].show, static_cast<UINT>(SW_SHOWMINIMIZED));
}

TEST_F(AboutBox, EscDoesNothingAndEnterCloses) {
    Open();
    const HWND ok = GetDlgItem(dlg.m_hWnd, IDOK);
    PressKey(dlg.m_hWnd, ok, VK_ESCAPE);
    PressKey(dlg.m_hWnd, ok, VK_ESCAPE);
    EXPECT_FALSE(dlg.IsEnded());
    EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));

    PressKey(dlg.m_hWnd, ok, VK_RETURN);
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_EQ(dlg.GetModalResult(), IDOK);
}

// Both ways in from the main window run the box modally, and each opening
// starts the browser once, before the box is seen.
TEST(AboutBoxModal, EveryOpeningFromButtonOrSystemMenuStartsTheBrowserFirst) {
    DeleteSettingsKey();
    WriteRawSetting("SplashScreen", "FALSE");
    CDiaryDlg main;
    // Declared after the window, so the guard is destroyed before it.
    MainWindowGuard guard(main);
    ASSERT_TRUE(OpenMainWindow(main));

    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        HWND target;
    };
    const HWND aboutButton = GetDlgItem(main.m_hWnd, IDC_ABOUT);
    // Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so the menu command must be
    // recognised with some of them set. The button comes twice to show that a later opening starts
    // the browser again.
    const Case cases[] = {
        {"About button", BM_CLICK, 0, aboutButton},
        {"system menu", WM_SYSCOMMAND, IDM_ABOUTBOX, main.m_hWnd},
        {"system menu, low bits set", WM_SYSCOMMAND, IDM_ABOUTBOX | 0x3, main.m_hWnd},
        {"About button again", BM_CLICK, 0, aboutButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the counts below belong to one opening.
        fake::winExecs.clear();
        bool seen = false;
        size_t startsWhenSeen = 0;
        bool mainDisabled = false;
        // Set up before the message is sent, since that call does not return while the box is
        // open. The action works on the box from inside its modal loop and leaves its findings in
        // the locals above.
        RunInModalLoop([&] {
            const HWND about = FindOwnWindow("About A Tamsel Diary");
            if (!about)
                return;
            seen = true;
            // Counted while the box is up: 1 here means the browser start came first, which the
            // count after closing could not tell.
            startsWhenSeen = fake::winExecs.size();
            // A modal box disables its owner; a modeless one would leave the main window enabled.
            mainDisabled = !IsWindowEnabled(main.m_hWnd);
            PressKey(about, GetDlgItem(about, IDOK), VK_RETURN);
            if (IsWindowVisible(about))
                SendMessageA(about, WM_COMMAND, IDOK, 0); // do not hang the run
        });
        SendMessageA(c.target, c.message, c.wParam, 0);
        Pump();

        EXPECT_TRUE(seen);
        EXPECT_EQ(startsWhenSeen, 1u);
        EXPECT_TRUE(mainDisabled);
        EXPECT_EQ(FindOwnWindow("About A Tamsel Diary"), nullptr);
        // Still one after closing, so closing starts nothing more. Fatal, because back() needs an
        // element.
        ASSERT_EQ(fake::winExecs.size(), 1u);
        EXPECT_EQ(fake::winExecs.back().commandLine, kBrowserCommand);
        EXPECT_EQ(fake::winExecs.back().show, static_cast<UINT>(SW_SHOWMINIMIZED));
    }
}

} // namespace
