// The program's own windows moved to a screen of another scale: each takes
// the place the system suggests and lays its controls out in a scaled
// font, and what each measures or draws itself (the Find list's lines and
// scroll width, the splash picture) follows; back at 100% nothing drifted.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sodium.h>

#include "base/SecureBuffer.h"
#include "data/diary/Dates.h"
#include "data/diary/DiarySearch.h"
#include "data/protect/RecoveryKeyText.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/OpenDiaryDlg.h"
#include "dialogs/PasswordDlg.h"
#include "dialogs/RecoveryKeyDlg.h"
#include "dialogs/ShowRecoveryKeyDlg.h"
#include "dialogs/SplashDlg.h"
#include "dialogs/StatisticsDlg.h"
#include "framework/DpiLayout.h"
#include "platform/WideText.h"
#include "tests/win/DiaryWindowFixture.h"
#include "tests/win/FakeSeams.h"
#include "tests/win/WinTestUtil.h"

namespace {

RECT ChildRect(HWND dialog, HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

LONG FontHeight(HWND control) {
    LOGFONTW font = {};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    return std::labs(font.lfHeight);
}

bool SameRect(const RECT& a, const RECT& b) {
    return EqualRect(&a, &b) != FALSE;
}

void ChangeDpi(HWND window, UINT dpi, RECT* suggested) {
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(suggested));
    Pump();
}

// How a window and its controls stood before the change.
struct Layout {
    explicit Layout(HWND window) : window(window) {
        GetWindowRect(window, &place);
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            children.push_back({child, ChildRect(window, child), FontHeight(child)});
    }
    // The window grown from its corner by the factor.
    RECT Scaled(double factor) const {
        return {place.left, place.top,
                place.left + static_cast<LONG>(std::lround((place.right - place.left) * factor)),
                place.top + static_cast<LONG>(std::lround((place.bottom - place.top) * factor))};
    }
    // Every control at the factor of its place, size and font.
    void ExpectScaled(double factor) const {
        for (const Child& child : children) {
            SCOPED_TRACE(GetDlgCtrlID(child.hwnd));
            const RECT now = ChildRect(window, child.hwnd);
            EXPECT_NEAR(now.left, child.rect.left * factor, 1.0);
            EXPECT_NEAR(now.top, child.rect.top * factor, 1.0);
            EXPECT_NEAR(now.right - now.left, (child.rect.right - child.rect.left) * factor, 1.5);
            EXPECT_NEAR(now.bottom - now.top, (child.rect.bottom - child.rect.top) * factor, 1.5);
            EXPECT_NEAR(FontHeight(child.hwnd), child.font * factor, 1.0);
        }
    }
    // The window and every control exactly as they stood.
    void ExpectUnchanged() const {
        RECT now;
        GetWindowRect(window, &now);
        EXPECT_TRUE(SameRect(now, place));
        for (const Child& child : children) {
            SCOPED_TRACE(GetDlgCtrlID(child.hwnd));
            EXPECT_TRUE(SameRect(ChildRect(window, child.hwnd), child.rect));
            EXPECT_EQ(FontHeight(child.hwnd), child.font);
        }
    }

    struct Child {
        HWND hwnd;
        RECT rect;
        LONG font;
    };
    HWND window;
    RECT place = {};
    std::vector<Child> children;
};

// To half as much again as the scale it opened at, then back: the
// suggested place taken, the controls scaled, then everything where it stood.
void ExpectFollowsTheScale(HWND window) {
    const Layout before(window);
    const UINT base = WindowDpi(window);
    RECT suggested = before.Scaled(1.5);
    ChangeDpi(window, base * 3 / 2, &suggested);
    RECT now;
    GetWindowRect(window, &now);
    EXPECT_TRUE(SameRect(now, suggested));
    before.ExpectScaled(1.5);

    RECT back = before.place;
    ChangeDpi(window, base, &back);
    before.ExpectUnchanged();
}

// The size of the picture a static control shows.
SIZE PictureSize(HWND picture) {
    BITMAP info = {};
    const HBITMAP bitmap =
        reinterpret_cast<HBITMAP>(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
    if (bitmap)
        GetObjectW(bitmap, sizeof info, &info);
    return {info.bmWidth, info.bmHeight};
}

HWND PictureOf(HWND dialog) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP)
            return child;
    }
    return nullptr;
}

// Goes nowhere: the statistics shown alone.
class NoDays : public CStatisticsTarget {
public:
    void GoToDay(short, short, short) override {}
};

reading::DiaryStatistics SomeStatistics() {
    CDiaryData diary;
    diary.ResetEntries();
    diary.SetEntry(3, 3, 2026, "a few words #work");
    diary.SetEntry(4, 3, 2026, "and more of them");
    return reading::GatherStatistics(diary, DayNumber(4, 3, 2026), [](char32_t c) { return c; });
}

TEST(DialogDpi, EachOfTheProgramsDialogsTakesTheSuggestedPlaceAndScales) {
    NoDays noDays;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CDialog>()> make;
    };
    SecureBuffer key(protect::kRecoveryKeySize);
    ASSERT_TRUE(key.Valid());
    sodium_memzero(key.Data(), key.Size());
    const Case cases[] = {
        {"About", [] { return std::make_unique<CAboutDlg>(); }},
        {"Splash", [] { return std::make_unique<CSplashDlg>(); }},
        {"Diary Password, no password yet", [] { return std::make_unique<CPasswordDlg>(nullptr); }},
        {"Diary Password, a password to change",
         [] {
             return std::make_unique<CPasswordDlg>(
                 [](std::string_view) { return CPasswordDlg::Check::kRight; });
         }},
        {"Open Diary",
         [] {
             return std::make_unique<COpenDiaryDlg>("Password for C:\\diaries\\mine.tdy:",
                                                    "Recovery key for C:\\diaries\\mine.tdy:");
         }},
        // The key in its own fixed-pitch font, scaled as the dialog's.
        {"Diary Recovery Key",
         [&key] { return std::make_unique<CShowRecoveryKeyDlg>(key, "C:\\diaries\\mine.tdy"); }},
        {"Recovery Key",
         [] {
             return std::make_unique<CRecoveryKeyDlg>("Recovery key for C:\\diaries\\mine.tdy:");
         }},
        {"Diary Statistics",
         [&noDays] {
             return std::make_unique<CStatisticsDlg>(SomeStatistics(), 4, 3, 2026,
                                                     DayNumber(4, 3, 2026), noDays);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CDialog> dialog = c.make();
        ASSERT_TRUE(OpenModeless(*dialog)) << "no window, error " << GetLastError();
        ExpectFollowsTheScale(dialog->m_hWnd);
        dialog->DestroyWindow();
    }
}

// The heat map's squares, and the tips over them, grow with the scale.
TEST(DialogDpi, TheHeatMapsSquaresFollowTheScale) {
    NoDays noDays;
    CStatisticsDlg dialog(SomeStatistics(), 4, 3, 2026, DayNumber(4, 3, 2026), noDays);
    ASSERT_TRUE(OpenModeless(dialog)) << "no window, error " << GetLastError();
    const UINT dpi = WindowDpi(dialog.m_hWnd);
    const RECT before = dialog.DayCell(100);
    RECT suggested;
    GetWindowRect(dialog.m_hWnd, &suggested);
    suggested.right += suggested.right - suggested.left;
    suggested.bottom += suggested.bottom - suggested.top;
    ChangeDpi(dialog.m_hWnd, dpi * 2, &suggested);
    const RECT after = dialog.DayCell(100);
    EXPECT_NEAR(after.right - after.left, (before.right - before.left) * 2, 2);
    // Whole pixels per square: the rows and columns round a little.
    EXPECT_NEAR(after.left, before.left * 2, before.left * 2 * 0.03);
    ChangeDpi(dialog.m_hWnd, dpi, nullptr);
    const RECT back = dialog.DayCell(100);
    EXPECT_TRUE(SameRect(back, before));
    dialog.DestroyWindow();
}

// The picture is drawn at the scale, so that it fills its place as at 100%
// and stays centred in it.
TEST(DialogDpi, TheSplashPictureIsDrawnAtTheNewScale) {
    CSplashDlg dialog;
    ASSERT_TRUE(OpenModeless(dialog)) << "no window, error " << GetLastError();
    const HWND picture = PictureOf(dialog.m_hWnd);
    ASSERT_NE(picture, nullptr);
    const SIZE atFirst = PictureSize(picture);
    const UINT dpi = WindowDpi(dialog.m_hWnd);
    // 180 x 60 at 100%.
    EXPECT_EQ(atFirst.cx, MulDiv(180, static_cast<int>(dpi), 96));
    EXPECT_EQ(atFirst.cy, MulDiv(60, static_cast<int>(dpi), 96));

    for (const UINT to : {dpi * 2, dpi * 3 / 2, dpi}) {
        SCOPED_TRACE(to);
        ChangeDpi(dialog.m_hWnd, to, nullptr);
        const SIZE now = PictureSize(picture);
        EXPECT_EQ(now.cx, MulDiv(atFirst.cx, static_cast<int>(to), static_cast<int>(dpi)));
        EXPECT_EQ(now.cy, MulDiv(atFirst.cy, static_cast<int>(to), static_cast<int>(dpi)));
        // The place grew with it: the picture fills it as at first, give or
        // take the rounding of dialog units.
        RECT place;
        GetClientRect(picture, &place);
        EXPECT_LE(now.cx, place.right * 1.03);
        EXPECT_LE(now.cy, place.bottom * 1.03);
    }
    dialog.DestroyWindow();
}

class FindDpi : public DiaryWindowTest {
protected:
    HWND OpenFind() {
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_FIND, 0);
        Pump();
        return FindOwnWindow("Find In Diary");
    }
    static LONG TextWidth(HWND list, const std::wstring& text) {
        const HDC dc = GetDC(list);
        const HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
        SIZE size = {};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(list, dc);
        return size.cx;
    }
};

// The gap beside the main window is 8 pixels at 100%, at the scale the
// program runs at (run with Wine's LogPixels at 144 on a wide screen to
// see 12).
TEST_F(FindDpi, StandsBesideTheMainWindowAtAScaledGap) {
    // Room on the right of the main window.
    SetWindowPos(dlg.m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const HWND find = OpenFind();
    ASSERT_NE(find, nullptr);
    RECT main;
    RECT beside;
    GetWindowRect(dlg.m_hWnd, &main);
    GetWindowRect(find, &beside);
    const int gap = MulDiv(8, static_cast<int>(WindowDpi(dlg.m_hWnd)), 96);
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    if (main.right + gap + (beside.right - beside.left) > area.right)
        GTEST_SKIP() << "the screen is too narrow for both windows side by side at this scale";
    EXPECT_EQ(beside.left - main.right, gap) << "main " << main.left << ".." << main.right
                                             << ", Find " << beside.left << ".." << beside.right;
}

TEST_F(FindDpi, TheListsLinesAndScrollWidthFollowTheScale) {
    dlg.SetEntry(8, 4, 2003, "kestrel over the long field by the river, hovering");
    const HWND find = OpenFind();
    ASSERT_NE(find, nullptr);
    SetWindowTextA(GetDlgItem(find, IDC_FIND_WORDS), "kestrel");
    ClickButton(find, IDOK);
    const HWND list = GetDlgItem(find, IDC_FIND_LIST);
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 1);
    const std::wstring line = WideFromUtf8(FoundEntryText(dlg.FindInDiary("kestrel")[0]));
    const LRESULT lineHeight = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    const LRESULT extent = SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0);

    ExpectFollowsTheScale(find);
    // ExpectFollowsTheScale leaves it as it opened: now twice that.
    const UINT base = WindowDpi(find);
    RECT suggested;
    GetWindowRect(find, &suggested);
    suggested.right += suggested.right - suggested.left;
    suggested.bottom += suggested.bottom - suggested.top;
    ChangeDpi(find, base * 2, &suggested);
    EXPECT_NEAR(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), lineHeight * 2, 2);
    EXPECT_EQ(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0),
              TextWidth(list, line) + MulDiv(4, static_cast<int>(base) * 2, 96));
    EXPECT_GT(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), extent * 3 / 2);

    ChangeDpi(find, base, nullptr);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), lineHeight);
    EXPECT_EQ(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), extent);
}

} // namespace
