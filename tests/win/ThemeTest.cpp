// Light and dark: every dialog of the program drawn in the palette of the
// mode in force, read back from the window's pixels; the calendar's days
// legible; the system's app mode followed as it changes; the title bar's
// attribute asked before a window shows; the Theme menu and its setting;
// high contrast over everything.
#include <gtest/gtest.h>

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Palette.h"
#include "base/SecureBuffer.h"
#include "data/diary/Dates.h"
#include "data/protect/RecoveryKeyText.h"
#include "data/reading/DiaryStatistics.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/AlarmDlg.h"
#include "dialogs/FindDlg.h"
#include "dialogs/OpenDiaryDlg.h"
#include "dialogs/PasswordDlg.h"
#include "dialogs/RecoveryKeyDlg.h"
#include "dialogs/SettingsDlg.h"
#include "dialogs/ShowRecoveryKeyDlg.h"
#include "dialogs/SplashDlg.h"
#include "dialogs/StatisticsDlg.h"
#include "dialogs/TodoDlg.h"
#include "dialogs/VersionsDlg.h"
#include "framework/DpiLayout.h"
#include "framework/Theme.h"
#include "platform/SystemCaseFold.h"
#include "tests/common/SettingsCases.h"
#include "tests/win/DiaryWindowFixture.h"
#include "tests/win/FakeSeams.h"
#include "tests/win/SettingsTestUtil.h"
#include "tests/win/WinTestUtil.h"

namespace {

const wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Windows' app mode in the test prefix's registry, put back as it was.
class SystemAppMode {
public:
    SystemAppMode() {
        DWORD size = sizeof m_value;
        m_bHad = RegGetValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme",
                              RRF_RT_REG_DWORD, nullptr, &m_value, &size) == ERROR_SUCCESS;
    }
    ~SystemAppMode() { Restore(); }
    SystemAppMode(const SystemAppMode&) = delete;
    SystemAppMode& operator=(const SystemAppMode&) = delete;

    void Set(bool dark) const {
        const DWORD light = dark ? 0 : 1;
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", REG_DWORD,
                                  &light, sizeof light),
                  ERROR_SUCCESS);
    }
    void Restore() const {
        if (m_bHad)
            RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", REG_DWORD,
                            &m_value, sizeof m_value);
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme");
    }

private:
    bool m_bHad = false;
    DWORD m_value = 1;
};

Rgb ToRgb(COLORREF colour) {
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

std::string Name(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The window's client area as the screen shows it: its pixels copied into a
// bitmap of our own, children and all.
class Capture {
public:
    explicit Capture(HWND window) {
        RedrawWindow(window, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump(50);
        RECT client;
        GetClientRect(window, &client);
        m_width = client.right;
        m_height = client.bottom;
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = m_width;
        info.bmiHeader.biHeight = -m_height; // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        const HDC screen = GetDC(window);
        const HDC memory = CreateCompatibleDC(screen);
        const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (memory && bitmap) {
            const HGDIOBJ old = SelectObject(memory, bitmap);
            BitBlt(memory, 0, 0, m_width, m_height, screen, 0, 0, SRCCOPY);
            GdiFlush();
            const auto* pixels = static_cast<const DWORD*>(bits);
            m_pixels.assign(pixels, pixels + static_cast<size_t>(m_width) * m_height);
            SelectObject(memory, old);
        }
        if (bitmap)
            DeleteObject(bitmap);
        if (memory)
            DeleteDC(memory);
        ReleaseDC(window, screen);
    }

    Rgb At(LONG x, LONG y) const {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_pixels.empty())
            return {1, 2, 3};
        const DWORD p = m_pixels[static_cast<size_t>(y) * m_width + x];
        return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                static_cast<std::uint8_t>(p)};
    }

    // The colour most of the area shows, and the pixel that stands out
    // from it most, as a text's ink does from its ground.
    struct Ink {
        Rgb ground;
        Rgb ink;
        int inkPixels; // those that stand out at least 2:1
    };
    Ink InkIn(const RECT& area) const {
        std::map<DWORD, int> counts;
        for (LONG y = area.top; y < area.bottom; ++y)
            for (LONG x = area.left; x < area.right; ++x) {
                const Rgb c = At(x, y);
                ++counts[(c.r << 16) | (c.g << 8) | c.b];
            }
        Ink result = {};
        int most = 0;
        for (const auto& [colour, count] : counts) {
            if (count > most) {
                most = count;
                result.ground = {static_cast<std::uint8_t>(colour >> 16),
                                 static_cast<std::uint8_t>(colour >> 8),
                                 static_cast<std::uint8_t>(colour)};
            }
        }
        double best = 0;
        for (LONG y = area.top; y < area.bottom; ++y)
            for (LONG x = area.left; x < area.right; ++x) {
                const Rgb c = At(x, y);
                const double contrast = ContrastRatio(c, result.ground);
                if (contrast >= 2.0)
                    ++result.inkPixels;
                if (contrast > best) {
                    best = contrast;
                    result.ink = c;
                }
            }
        return result;
    }

private:
    LONG m_width = 0;
    LONG m_height = 0;
    std::vector<DWORD> m_pixels;
};

// The control's client area in its dialog's client coordinates.
RECT ClientIn(HWND dialog, HWND control) {
    RECT rect;
    GetClientRect(control, &rect);
    MapWindowPoints(control, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

bool IsClass(HWND window, const wchar_t* name) {
    return lstrcmpiW(ClassOf(window).c_str(), name) == 0;
}

std::vector<HWND> Children(HWND dialog) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

bool HasText(HWND control) {
    if (IsClass(control, L"ListBox"))
        return SendMessageW(control, LB_GETCOUNT, 0, 0) > 0;
    if (IsClass(control, L"Static")) {
        const LONG type = GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK;
        if (type == SS_BITMAP || type == SS_ICON)
            return false;
    } else if (!IsClass(control, L"Button") && !IsClass(control, L"Edit")) {
        return false; // the calendar and the date pickers have tests of their own
    }
    return GetWindowTextLengthW(control) > 0;
}

// Empty fields and lists get a line, so that their text shows; a list's
// selected line is drawn in the system's highlight, so none is selected.
void FillFields(HWND dialog) {
    for (const HWND child : Children(dialog)) {
        if (IsClass(child, L"Edit") && GetWindowTextLengthW(child) == 0)
            SetWindowTextW(child, L"Wg");
        if (IsClass(child, L"ListBox")) {
            if (SendMessageW(child, LB_GETCOUNT, 0, 0) == 0)
                SendMessageW(child, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Wg 14 December"));
            SendMessageW(child, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        }
    }
}

// The dialog's ground, each field's ground and every label's text as the
// palette names them.
void ExpectDrawnIn(HWND dialog, const Palette& palette) {
    const Capture shot(dialog);
    EXPECT_EQ(Name(shot.At(2, 2)), Name(palette.background)) << "the dialog's ground";
    for (const HWND child : Children(dialog)) {
        if (!IsWindowVisible(child) || !IsWindowEnabled(child))
            continue; // a disabled control is the system's grey
        const int id = GetDlgCtrlID(child);
        std::string what = "control " + std::to_string(id);
        if (IsClass(child, L"Edit") || IsClass(child, L"ListBox")) {
            // A corner away from the text.
            const RECT field = ClientIn(dialog, child);
            EXPECT_EQ(Name(shot.At(field.right - 3, field.bottom - 3)), Name(palette.surface))
                << what << "'s ground";
        }
        if (!HasText(child))
            continue;
        RECT area = ClientIn(dialog, child);
        if ((GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX &&
            IsClass(child, L"Button")) {
            // The label alone: inside stand other controls.
            LOGFONTW font = {};
            GetObjectW(reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)), sizeof font,
                       &font);
            area.bottom = area.top + std::labs(font.lfHeight) + 2;
        }
        const Capture::Ink ink = shot.InkIn(area);
        EXPECT_GE(ContrastRatio(ink.ink, ink.ground), kLeastTextContrast)
            << what << ": " << Name(ink.ink) << " on " << Name(ink.ground);
        // A password's dots, and a lone thin glyph such as "<", are too small
        // for any pixel to reach the full colour.
        const bool dots =
            (IsClass(child, L"Edit") && (GetWindowLongW(child, GWL_STYLE) & ES_PASSWORD)) ||
            GetWindowTextLengthW(child) == 1;
        EXPECT_TRUE(dots || Near(ink.ink, palette.text, 24))
            << what << "'s text is " << Name(ink.ink) << ", not " << Name(palette.text);
    }
}

class NoWhereToGo : public CStatisticsTarget {
public:
    void GoToDay(short, short, short) override {}
};

class NoVersionDays : public CVersionsTarget {
public:
    DayRead ReadVersionDay(size_t, CString&) override { return DayRead::NoEntry; }
};

// The main window and the program's theme at a known start: Windows in
// light mode, the choice "System", no setting stored.
class Themed : public LiveMainWindow {
protected:
    void SetUp() override {
        LiveMainWindow::SetUp();
        system.Set(false);
        Theme().SetAppearance(Appearance::System);
    }
    void TearDown() override {
        system.Restore();
        Theme().SetAppearance(Appearance::System);
    }
    static CTheme& Theme() { return *AfxGetTheme(); }
    void Choose(UINT command) {
        SendMessageW(dlg.m_hWnd, WM_SYSCOMMAND, command, 0);
        Pump();
    }
    // The Theme submenu of the window's system menu.
    static HMENU ThemeMenu(HWND window) {
        const HMENU menu = GetSystemMenu(window, FALSE);
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t text[64] = L"";
            GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
            if (lstrcmpW(text, L"T&heme") == 0)
                return GetSubMenu(menu, i);
        }
        return nullptr;
    }
    // The positions of the checked choices.
    static std::vector<int> CheckedChoices(HWND window) {
        const HMENU menu = ThemeMenu(window);
        std::vector<int> checked;
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED)
                checked.push_back(i);
        return checked;
    }
    Rgb Ground(HWND window) const { return Capture(window).At(2, 2); }

    SystemAppMode system;
};

TEST_F(Themed, EveryDialogIsDrawnInThePaletteOfTheMode) {
    using Make = std::function<std::unique_ptr<CDialog>(CDiaryDlg&)>;
    struct Case {
        const char* name;
        Make make;                 // null: the main window itself
        std::vector<int> pictures; // controls the dialog paints itself
    };
    SecureBuffer key(protect::kRecoveryKeySize);
    ASSERT_TRUE(key.Valid());
    sodium_memzero(key.Data(), key.Size());
    NoVersionDays versionDays;
    NoWhereToGo nowhere;
    const Case cases[] = {
        {"main window", nullptr},
        {"Find", [](CDiaryDlg& main) { return std::make_unique<CFindDlg>(&main, main); }},
        {"To-Do", [](CDiaryDlg& main) { return std::make_unique<CTodoDlg>(main, &main); }},
        {"Alarm", [](CDiaryDlg& main) { return std::make_unique<CAlarmDlg>(main, &main); }},
        {"Settings", [](CDiaryDlg& main) { return std::make_unique<CSettingsDlg>("", &main); }},
        {"Versions",
         [&versionDays](CDiaryDlg& main) {
             return std::make_unique<CVersionsDlg>(
                 std::vector<std::string>{"2026-12-14 10:42\t3 KB"}, versionDays, &main);
         }},
        {"Diary Password",
         [](CDiaryDlg& main) {
             return std::make_unique<CPasswordDlg>(
                 [](std::string_view) { return CPasswordDlg::Check::kRight; }, &main);
         }},
        {"Open Diary",
         [](CDiaryDlg& main) {
             return std::make_unique<COpenDiaryDlg>(
                 "Password for C:\\diaries\\mine.tmb:", "Recovery key for C:\\diaries\\mine.tmb:",
                 &main);
         }},
        {"Diary Recovery Key",
         [&key](CDiaryDlg& main) {
             return std::make_unique<CShowRecoveryKeyDlg>(key, "C:\\diaries\\mine.tmb", &main);
         }},
        {"Recovery Key",
         [](CDiaryDlg& main) {
             return std::make_unique<CRecoveryKeyDlg>("Recovery key for C:\\diaries\\mine.tmb:",
                                                      &main);
         }},
        {"Diary Statistics",
         [&nowhere](CDiaryDlg& main) {
             const long long today = DayNumber(5, 3, 2002);
             return std::make_unique<CStatisticsDlg>(
                 reading::GatherStatistics(main, today, SystemCaseFold), 5, 3, 2002, today, nowhere,
                 &main);
         },
         {IDC_STATS_MAP, IDC_STATS_MONTHS}},
        {"Splash", [](CDiaryDlg& main) { return std::make_unique<CSplashDlg>(&main); }},
        {"About", [](CDiaryDlg&) { return std::make_unique<CAboutDlg>(); }},
    };
    Open();
    struct Mode {
        const char* name;
        UINT command;
        Palette palette;
    };
    const Mode modes[] = {{"light", IDM_THEME_LIGHT, LightPalette()},
                          {"dark", IDM_THEME_DARK, DarkPalette()}};
    for (const Mode& mode : modes) {
        Choose(mode.command);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + mode.name);
            if (!c.make) {
                FillFields(dlg.m_hWnd);
                ExpectDrawnIn(dlg.m_hWnd, mode.palette);
                continue;
            }
            const std::unique_ptr<CDialog> dialog = c.make(dlg);
            ASSERT_TRUE(OpenModeless(*dialog)) << "no window, error " << GetLastError();
            FillFields(dialog->m_hWnd);
            ExpectDrawnIn(dialog->m_hWnd, mode.palette);
            // Pictures the dialog draws itself sit on the palette's surface.
            for (const int picture : c.pictures) {
                RedrawWindow(dialog->m_hWnd, nullptr, nullptr,
                             RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                const RECT area = ClientIn(dialog->m_hWnd, GetDlgItem(dialog->m_hWnd, picture));
                EXPECT_EQ(Name(Capture(dialog->m_hWnd).At(area.right - 2, area.bottom - 2)),
                          Name(mode.palette.surface))
                    << "picture " << picture << "'s ground at " << area.right - 2 << ","
                    << area.bottom - 2;
            }
            dialog->DestroyWindow();
        }
    }
}

// The area of the calendar's cell for the day, as its hit test finds it.
RECT DayCell(HWND calendar, WORD day, WORD month, WORD year) {
    RECT cell = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    RECT client;
    GetClientRect(calendar, &client);
    for (LONG y = 0; y < client.bottom; ++y) {
        for (LONG x = 0; x < client.right; ++x) {
            MCHITTESTINFO hit = {};
            hit.cbSize = sizeof hit;
            hit.pt = {x, y};
            SendMessageW(calendar, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
            if ((hit.uHit & MCHT_CALENDARDATE) == MCHT_CALENDARDATE && hit.st.wDay == day &&
                hit.st.wMonth == month && hit.st.wYear == year) {
                cell = {std::min(cell.left, x), std::min(cell.top, y), std::max(cell.right, x + 1),
                        std::max(cell.bottom, y + 1)};
            }
        }
    }
    return cell;
}

// The days of the calendar in both modes: a day with an entry, still bold,
// the selected day on the accent and a day of the month before, each legible.
TEST_F(Themed, TheCalendarsDaysStayLegibleAndBoldInBothModes) {
    Open();
    // Today, 5 March 2002, is selected; February's last days lead the month.
    struct Day {
        const char* what;
        WORD day;
        WORD month;
    };
    const Day days[] = {{"a day with an entry", 12, 3},
                        {"the selected day", 5, 3},
                        {"a day of the month before", 25, 2}};
    std::map<WORD, RECT> cells;
    for (const Day& d : days) {
        cells[d.day] = DayCell(calendar, d.day, d.month, 2002);
        ASSERT_LT(cells[d.day].left, cells[d.day].right) << d.what;
    }
    for (const UINT mode : {IDM_THEME_LIGHT, IDM_THEME_DARK}) {
        SCOPED_TRACE(mode == IDM_THEME_DARK ? "dark" : "light");
        Choose(mode);
        dlg.ResetEntries();
        dlg.RefreshDayState();
        const int plainInk = Capture(calendar).InkIn(cells[12]).inkPixels;

        dlg.SetEntry(12, 3, 2002, "an evening's words");
        dlg.RefreshDayState();
        const Capture shot(calendar);
        for (const Day& d : days) {
            const Capture::Ink ink = shot.InkIn(cells[d.day]);
            EXPECT_GE(ContrastRatio(ink.ink, ink.ground), kLeastTextContrast)
                << d.what << ": " << Name(ink.ink) << " on " << Name(ink.ground);
        }
        EXPECT_GT(shot.InkIn(cells[12]).inkPixels, plainInk * 11 / 10) << "not bold";
    }
}

// Windows switched to dark and back while the main window and Find are
// open: both follow at once, without a restart.
TEST_F(Themed, FollowsTheSystemsAppModeAsItChanges) {
    Open();
    CFindDlg find(&dlg, dlg);
    ASSERT_TRUE(OpenModeless(find));
    EXPECT_EQ(Name(Ground(dlg.m_hWnd)), Name(LightPalette().background));
    for (const bool dark : {true, false, true}) {
        SCOPED_TRACE(dark ? "to dark" : "to light");
        system.Set(dark);
        // As Windows tells every top-level window; a message that carries a
        // string cannot be posted.
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM) -> BOOL {
                SendMessageW(window, WM_SETTINGCHANGE, 0,
                             reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
                return TRUE;
            },
            0);
        Pump();
        const Palette expected = dark ? DarkPalette() : LightPalette();
        EXPECT_EQ(Name(Ground(dlg.m_hWnd)), Name(expected.background));
        EXPECT_EQ(Name(Ground(find.m_hWnd)), Name(expected.background));
        EXPECT_EQ(Name(Capture(edit).At(4, 4)), Name(expected.surface));
    }
    // Another setting changing leaves the mode as it is.
    system.Set(false);
    SendMessageW(find.m_hWnd, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
    Pump();
    EXPECT_EQ(Name(Ground(dlg.m_hWnd)), Name(DarkPalette().background));
}

// The dark title bar through the window manager's attribute 20, or 19 on
// Windows 10 before 20H1, asked of every window before it shows; where the
// system refuses both the windows are dark all the same.
TEST_F(Themed, TheTitleBarIsAskedDarkBeforeTheWindowShows) {
    struct Case {
        const char* system;
        std::vector<DWORD> accepted;
        std::vector<DWORD> asked;
    };
    const Case cases[] = {
        {"Windows 11", {20, 19}, {20}},
        {"Windows 10 before 20H1", {19}, {20, 19}},
        {"Windows 7, Wine", {}, {20, 19}},
    };
    system.Set(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        fake::acceptedAttributes = c.accepted;
        fake::windowAttributes.clear();
        Theme().SetAppearance(Appearance::System);
        WriteRawSetting("SplashScreen", "FALSE"); // the row before took the settings
        CDiaryDlg main;
        MainWindowGuard mainGuard(main);
        ASSERT_TRUE(OpenMainWindow(main));
        CFindDlg find(&main, main);
        ASSERT_TRUE(OpenModeless(find));

        for (const HWND window : {main.m_hWnd, find.m_hWnd}) {
            std::vector<DWORD> asked;
            for (const fake::WindowAttributeCall& call : fake::windowAttributes) {
                if (call.window != window)
                    continue;
                asked.push_back(call.attribute);
                EXPECT_FALSE(call.visible) << "asked after the window showed";
                EXPECT_TRUE(call.value);
            }
            EXPECT_EQ(asked, c.asked);
        }
        EXPECT_EQ(Name(Ground(find.m_hWnd)), Name(DarkPalette().background));

        // Light again: the open windows are told, the way the system takes it.
        fake::windowAttributes.clear();
        SendMessageW(main.m_hWnd, WM_SYSCOMMAND, IDM_THEME_LIGHT, 0);
        Pump();
        for (const HWND window : {main.m_hWnd, find.m_hWnd}) {
            std::vector<DWORD> asked;
            for (const fake::WindowAttributeCall& call : fake::windowAttributes) {
                if (call.window != window)
                    continue;
                asked.push_back(call.attribute);
                EXPECT_FALSE(call.value);
            }
            EXPECT_EQ(asked, c.asked);
        }
        find.DestroyWindow();
    }
}

// The stored choice as the registry may hold it, read at start-up: the
// menu checks the choice in force and the window shows its mode.
TEST_F(Themed, TheStoredAppearanceChoosesTheMode) {
    struct Case {
        const char* what;
        std::optional<std::string> stored; // the wide call's bytes; none: no value
        DWORD type;
        bool systemDark;
        int checked; // System, Light, Dark
        bool dark;
    };
    const Case cases[] = {
        {"missing, Windows dark", std::nullopt, REG_SZ, true, 0, true},
        {"missing, Windows light", std::nullopt, REG_SZ, false, 0, false},
        {"System", StoredBytes("System"), REG_SZ, true, 0, true},
        {"Light", StoredBytes("Light"), REG_SZ, true, 1, false},
        {"Dark", StoredBytes("Dark"), REG_SZ, false, 2, true},
        {"another program's short Dark", WideBytes("Dark") + std::string(2, '\0'), REG_SZ, false, 2,
         true},
        {"lower case", StoredBytes("dark"), REG_SZ, false, 0, false},
        {"empty", StoredBytes(""), REG_SZ, true, 0, true},
        {"256 units of garbage", WideBytes(std::string(256, 'D')), REG_SZ, false, 0, false},
        {"a number", std::string("\2\0\0\0", 4), REG_DWORD, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteSettingsKey();
        WriteRawSetting("SplashScreen", "FALSE");
        if (c.stored)
            WriteWideValue("Appearance", c.type, *c.stored);
        system.Set(c.systemDark);
        Theme().SetAppearance(Appearance::System);
        CDiaryDlg main;
        MainWindowGuard mainGuard(main);
        ASSERT_TRUE(OpenMainWindow(main));
        EXPECT_EQ(CheckedChoices(main.m_hWnd), std::vector<int>{c.checked});
        EXPECT_EQ(Name(Ground(main.m_hWnd)),
                  Name(c.dark ? DarkPalette().background : LightPalette().background));
    }
}

// The Theme menu's choices: each is stored, checked alone and in force at
// once. Its letter is no other item's on the system menu.
TEST_F(Themed, TheThemeMenusChoicesAreStoredAndTakeEffect) {
    Open();
    const HMENU menu = ThemeMenu(dlg.m_hWnd);
    ASSERT_NE(menu, nullptr);
    const struct {
        UINT command;
        const wchar_t* text;
    } items[] = {
        {IDM_THEME_SYSTEM, L"&System"}, {IDM_THEME_LIGHT, L"&Light"}, {IDM_THEME_DARK, L"&Dark"}};
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    for (int i = 0; i < 3; ++i) {
        wchar_t text[64] = L"";
        GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        EXPECT_STREQ(text, items[i].text);
        EXPECT_EQ(GetMenuItemID(menu, i), items[i].command);
    }
    int withH = 0;
    const HMENU systemMenu = GetSystemMenu(dlg.m_hWnd, FALSE);
    for (int i = 0; i < GetMenuItemCount(systemMenu); ++i) {
        wchar_t text[128] = L"";
        GetMenuStringW(systemMenu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        const wchar_t* const amp = wcschr(text, L'&');
        if (amp && towlower(amp[1]) == L'h')
            ++withH;
    }
    EXPECT_EQ(withH, 1);

    struct Case {
        UINT command;
        bool systemDark;
        const char* stored;
        int checked;
        bool dark;
    };
    const Case cases[] = {
        {IDM_THEME_DARK, false, "Dark", 2, true},
        {IDM_THEME_LIGHT, true, "Light", 1, false},
        {IDM_THEME_SYSTEM, true, "System", 0, true},
        {IDM_THEME_SYSTEM, false, "System", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored + std::string(c.systemDark ? ", Windows dark" : ", Windows light"));
        system.Set(c.systemDark);
        Theme().Follow();
        Choose(c.command);
        const RawValue value = ReadWideValue("Appearance");
        EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(value.data, StoredBytes(c.stored)); // 256 units, as every setting
        EXPECT_EQ(CheckedChoices(dlg.m_hWnd), std::vector<int>{c.checked});
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE;
        GetMenuItemInfoW(menu, static_cast<UINT>(c.checked), TRUE, &info);
        EXPECT_TRUE(info.fType & MFT_RADIOCHECK) << "a radio item's mark";
        EXPECT_EQ(Name(Ground(dlg.m_hWnd)),
                  Name(c.dark ? DarkPalette().background : LightPalette().background));
    }
}

// A high-contrast theme wins over dark, both ways: the system's own colours
// and title bar while it is on, the palette again once it goes.
TEST_F(Themed, HighContrastWinsOverTheChoice) {
    Open();
    Choose(IDM_THEME_DARK);
    const struct {
        const char* step;
        bool on;
        UINT message;
        WPARAM wParam;
    } steps[] = {
        {"on, colours told", true, WM_SYSCOLORCHANGE, 0},
        {"off, colours told", false, WM_SYSCOLORCHANGE, 0},
        {"on, setting told", true, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST},
        {"off, setting told", false, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        fake::highContrast = step.on;
        fake::windowAttributes.clear();
        SendMessageW(dlg.m_hWnd, step.message, step.wParam, 0);
        Pump();
        const Capture shot(dlg.m_hWnd);
        const RECT field = ClientIn(dlg.m_hWnd, edit);
        if (step.on) {
            EXPECT_EQ(Name(shot.At(2, 2)), Name(ToRgb(GetSysColor(COLOR_BTNFACE))));
            EXPECT_EQ(Name(shot.At(field.right - 3, field.bottom - 3)),
                      Name(ToRgb(GetSysColor(COLOR_WINDOW))));
        } else {
            EXPECT_EQ(Name(shot.At(2, 2)), Name(DarkPalette().background));
            EXPECT_EQ(Name(shot.At(field.right - 3, field.bottom - 3)),
                      Name(DarkPalette().surface));
        }
        ASSERT_FALSE(fake::windowAttributes.empty());
        EXPECT_EQ(fake::windowAttributes.back().value, step.on ? FALSE : TRUE);
    }
    EXPECT_EQ(CheckedChoices(dlg.m_hWnd), std::vector<int>{2}); // the choice stays
}

// The width of the first mark from the area's left, as columns that hold
// anything other than the ground.
int MarkWidth(const Capture& shot, const RECT& area, Rgb ground) {
    int width = 0;
    for (LONG x = area.left; x < area.right; ++x) {
        bool ink = false;
        for (LONG y = area.top; y < area.bottom && !ink; ++y)
            ink = ContrastRatio(shot.At(x, y), ground) >= 2.0;
        if (ink)
            ++width;
        else if (width > 0)
            break;
    }
    return width;
}

// Moved to screens of 150% and 200%: the dark drawing grows with the
// dialog's scaled font, the check box's square with it.
TEST_F(Themed, DarkControlsFollowTheScreensScale) {
    Open();
    Choose(IDM_THEME_DARK);
    CSplashDlg splash(&dlg);
    ASSERT_TRUE(OpenModeless(splash));
    const HWND check = GetDlgItem(splash.m_hWnd, IDC_SPLASH_SHOW);
    const UINT base = WindowDpi(splash.m_hWnd);
    int atBase = 0;
    for (const UINT dpi : {base, base * 3 / 2, base * 2}) {
        SCOPED_TRACE(dpi);
        SendMessageW(splash.m_hWnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);
        Pump();
        ExpectDrawnIn(splash.m_hWnd, DarkPalette());
        const int mark = MarkWidth(Capture(splash.m_hWnd), ClientIn(splash.m_hWnd, check),
                                   DarkPalette().background);
        if (dpi == base)
            atBase = mark;
        EXPECT_NEAR(mark, atBase * static_cast<int>(dpi) / static_cast<int>(base), 2);
    }
    EXPECT_GE(atBase, 10);
}

// A list view, which asks for no brush, is given the palette's colours, so
// that a dialog with one is dark as the rest.
TEST_F(Themed, AListViewIsGivenThePalettesColours) {
    Open();
    const HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0,
                                      0, 100, 60, dlg.m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Choose(dark ? IDM_THEME_DARK : IDM_THEME_LIGHT);
        const Palette expected = dark ? DarkPalette() : LightPalette();
        EXPECT_EQ(Name(ToRgb(static_cast<COLORREF>(SendMessageW(list, LVM_GETBKCOLOR, 0, 0)))),
                  Name(expected.surface));
        EXPECT_EQ(Name(ToRgb(static_cast<COLORREF>(SendMessageW(list, LVM_GETTEXTCOLOR, 0, 0)))),
                  Name(expected.text));
    }
    DestroyWindow(list);
}

} // namespace
