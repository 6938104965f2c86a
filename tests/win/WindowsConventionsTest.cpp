// The program as Windows 10 and 11 expect it, through the real window: the
// manifest (common controls 6), the layout at another screen scale, and
// the names a screen reader speaks.
#include <gtest/gtest.h>

#include <oleacc.h>
#include <shlwapi.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/AccessibleName.h"
#include "platform/Accessibility.h"
#include "tests/win/DiaryWindowFixture.h"
#include "tests/win/FakeSeams.h"

namespace {

// A file beside the test program, where the build puts diary.exe.
std::string BesideTests(const char* name) {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    // Keeps the last backslash: "C:\out\tests.exe" becomes "C:\out\". Without a backslash, npos +
    // 1 is 0 and the whole text goes, which leaves a name relative to the current folder.
    folder.erase(folder.find_last_of('\\') + 1);
    return folder + name;
}

// The manifest of an executable, as its resources hold it.
std::string ManifestOf(const std::string& path) {
    // Mapped as data, the executable is not run and its imports are not loaded. A file that cannot
    // be opened gives the same empty text as one without a manifest.
    const HMODULE module = LoadLibraryExA(
        path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module)
        return "";
    std::string text;
    // Type 24 is RT_MANIFEST, and the id 1 is the one Windows reads for a program.
    if (const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
        const HGLOBAL loaded = LoadResource(module, found);
        const char* const data = static_cast<const char*>(LockResource(loaded));
        // The resource has no terminator, so its size must be given. The copy has to be made
        // before FreeLibrary unmaps the data.
        if (data)
            text.assign(data, SizeofResource(module, found));
    }
    FreeLibrary(module);
    return text;
}

TEST(Manifest, DiaryExeDeclaresWhatWindowsReads) {
    const std::string manifest = ManifestOf(BesideTests("diary.exe"));
    ASSERT_FALSE(manifest.empty()) << "no manifest (RT_MANIFEST 1) in diary.exe";
    // These are searched as exact text, not parsed as XML: another order of attributes or another
    // spacing in the manifest fails the test, even where Windows would read the same from it.
    for (const char* part :
         {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", ">true/pm</dpiAware>",
          ">PerMonitorV2</dpiAwareness>", "level=\"asInvoker\"",
          "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
          "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

// The test program carries the same resources: its loader took the
// manifest and gave it the common controls of version 6. Wine's copy of
// them reports 5 from DllGetVersion, so there the assembly it came from
// tells instead.
TEST(Manifest, TheCommonControlsLoadedAreVersion6) {
    // Finds the copy already loaded in this process and loads none, so the test judges what the
    // program's own start brought in.
    const HMODULE comctl = GetModuleHandleA("comctl32.dll");
    ASSERT_NE(comctl, nullptr);
    const auto getVersion =
        reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(comctl, "DllGetVersion"));
    ASSERT_NE(getVersion, nullptr);
    DLLVERSIONINFO version = {};
    // DllGetVersion reads the size to know which structure it was given, so it must be set before
    // the call.
    version.cbSize = sizeof version;
    ASSERT_EQ(getVersion(&version), S_OK);
    char path[MAX_PATH] = "";
    GetModuleFileNameA(comctl, path, MAX_PATH);
    std::string lower = path;
    // The case of a loaded module's path varies, and the search below is sensitive to it.
    for (char& c : lower)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    const bool fromVersion6Assembly =
        lower.find("\\winsxs\\") != std::string::npos &&
        lower.find("microsoft.windows.common-controls_6595b64144ccf1df_6.") != std::string::npos;
    EXPECT_TRUE(version.dwMajorVersion == 6 || fromVersion6Assembly)
        << "version " << version.dwMajorVersion << " from " << path;
}

// The main window on a screen of another scale.
class DpiChange : public DiaryWindowTest {
protected:
    void SetUp() override {
        DiaryWindowTest::SetUp();
        // The one bold day the scaling test looks for later, as bit 13 of March.
        dlg.SetEntry(14, 3, 2002, "a bold day");
        dlg.RefreshDayState();
        GetWindowRect(dlg.m_hWnd, &before);
        // Children are kept in z-order, and AnEmptyRectangleKeepsThePlaceAndScalesTheSize counts
        // on the edit being the second.
        for (HWND child = GetWindow(dlg.m_hWnd, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT))
            children.push_back({child, ChildRect(child)});
        // Installed after RefreshDayState, so the count starts at 0 and holds only what a change
        // of scale brings about.
        SetWindowSubclass(calendar, CountDayState, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    void TearDown() override {
        // Taken off while the calendar still exists and before the fixture goes, since the
        // subclass holds a pointer to it.
        RemoveWindowSubclass(calendar, CountDayState, 0);
        DiaryWindowTest::TearDown();
    }
    static LRESULT CALLBACK CountDayState(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR self) {
        // wParam is the number of months and lParam points to one bit mask for each.
        if (message == MCM_SETDAYSTATE && wParam > 0) {
            DpiChange* const test = reinterpret_cast<DpiChange*>(self);
            ++test->dayStatesGiven;
            // Copied, because the array belongs to the sender and need not outlive the message.
            // Only the latest set is kept.
            test->lastDayStates.assign(reinterpret_cast<const MONTHDAYSTATE*>(lParam),
                                       reinterpret_cast<const MONTHDAYSTATE*>(lParam) + wParam);
        }
        return DefSubclassProc(hwnd, message, wParam, lParam);
    }
    RECT ChildRect(HWND child) const {
        RECT rect;
        GetWindowRect(child, &rect);
        // Passing 2 maps the rectangle as its two corners, from the screen to the window's client
        // area. Positions stay comparable when the window itself moves.
        MapWindowPoints(nullptr, dlg.m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    void ChangeDpi(UINT dpi, RECT* suggested) {
        // The message carries the scale twice, for x and y, and Windows gives both the same value.
        // The rectangle may be null, as one test has it.
        SendMessageA(dlg.m_hWnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(suggested));
        Pump();
    }
    // The window's rectangle grown from its corner by the factor.
    RECT Scaled(double factor) const {
        // Only the size grows; the corner stays. A width of 401 at 1.25 is 501.25 and becomes 501.
        return {before.left, before.top,
                before.left + static_cast<LONG>(std::lround((before.right - before.left) * factor)),
                before.top + static_cast<LONG>(std::lround((before.bottom - before.top) * factor))};
    }
    LONG FontHeight(HWND control) const {
        LOGFONTA font = {};
        GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof font,
                   &font);
        // lfHeight is negative when it gives the character height, so only its size is compared.
        return std::labs(font.lfHeight);
    }

    // A control and its place before the scale changed, in client coordinates.
    struct Child {
        HWND hwnd;
        RECT rect;
    };
    RECT before = {};
    std::vector<Child> children;
    int dayStatesGiven = 0;
    std::vector<MONTHDAYSTATE> lastDayStates;
};

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(DpiChange, TheWindowTakesTheSuggestedPlaceAndItsControlsScale) {
    const LONG fontBefore = FontHeight(edit);
    RECT suggested = Scaled(1.5);
    // 144 dpi against the usual 96 is the factor 1.5.
    ChangeDpi(144, &suggested);

    RECT now;
    GetWindowRect(dlg.m_hWnd, &now);
    EXPECT_TRUE(SameRect(now, suggested));
    for (const Child& child : children) {
        const RECT rect = ChildRect(child.hwnd);
        SCOPED_TRACE(GetDlgCtrlID(child.hwnd));
        // A pixel either way allows for rounding: a left edge at 7 belongs at 10.5 and may land on
        // 10 or 11. Sizes below get 1.5, since both of their edges may be rounded.
        EXPECT_NEAR(rect.left, child.rect.left * 1.5, 1.0);
        EXPECT_NEAR(rect.top, child.rect.top * 1.5, 1.0);
        EXPECT_NEAR(rect.right - rect.left, (child.rect.right - child.rect.left) * 1.5, 1.5);
        EXPECT_NEAR(rect.bottom - rect.top, (child.rect.bottom - child.rect.top) * 1.5, 1.5);
    }
    EXPECT_NEAR(FontHeight(edit), fontBefore * 1.5, 1.0);
    // Compared with the edit's old height on purpose: the calendar is expected to use a font of
    // the same size.
    EXPECT_NEAR(FontHeight(calendar), fontBefore * 1.5, 1.0);
    // The calendar is told its bold days again at its new size.
    EXPECT_GE(dayStatesGiven, 1);
    ASSERT_FALSE(lastDayStates.empty());
    SYSTEMTIME range[2] = {};
    SendMessageA(calendar, MCM_GETMONTHRANGE, GMR_DAYSTATE, reinterpret_cast<LPARAM>(range));
    // The masks begin with the first month in view, partly shown ones included. If that is
    // February, March is at (3 - 2 + 12) % 12 = 1; if it is December, 12 added to -9 gives 3.
    const int march = (3 - range[0].wMonth + 12) % 12;
    // Must stop the test here, as the next line indexes with it.
    ASSERT_LT(march, static_cast<int>(lastDayStates.size()));
    // Bit 0 is the first of the month, so bit 13 is the 14th. Equality also shows that no other
    // day of March is bold.
    EXPECT_EQ(lastDayStates[static_cast<size_t>(march)], 1u << 13);

    // Back at 100%, everything stands where it stood: no drift.
    RECT back = before;
    ChangeDpi(96, &back);
    GetWindowRect(dlg.m_hWnd, &now);
    EXPECT_TRUE(SameRect(now, before));
    for (const Child& child : children)
        EXPECT_TRUE(SameRect(ChildRect(child.hwnd), child.rect)) << GetDlgCtrlID(child.hwnd);
    EXPECT_EQ(FontHeight(edit), fontBefore);
}

TEST_F(DpiChange, AnEmptyRectangleKeepsThePlaceAndScalesTheSize) {
    // Left equals right and top equals bottom. The point lies 50 pixels away from the window's
    // corner, so a window that wrongly moved there would show.
    RECT empty = {before.left + 50, before.top + 50, before.left + 50, before.top + 50};
    ChangeDpi(192, &empty);
    RECT now;
    GetWindowRect(dlg.m_hWnd, &now);
    EXPECT_EQ(now.left, before.left);
    EXPECT_EQ(now.top, before.top);
    RECT client;
    GetClientRect(dlg.m_hWnd, &client);
    // The second child in z-order is the edit.
    const RECT& editBefore = children[1].rect;
    EXPECT_GT(client.right, 2 * editBefore.right - 2); // the doubled edit fits
    // With no rectangle at all the window must still find its old size by itself.
    ChangeDpi(96, nullptr);
    GetWindowRect(dlg.m_hWnd, &now);
    EXPECT_TRUE(SameRect(now, before));
}

// Off every screen in any direction, the window comes back whole onto the
// nearest screen's work area, at its suggested size.
TEST_F(DpiChange, ARectangleOffEveryScreenIsBroughtOntoOne) {
    const struct {
        const char* direction;
        LONG dx, dy;
    } cases[] = {
        {"left", -40000, 0},         {"up", 0, -40000},
        {"right", 40000, 0},         {"down", 0, 40000},
        {"up-left", -40000, -40000}, {"down-right", 40000, 40000},
        {"up-right", 40000, -40000}, {"down-left", -40000, 40000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        RECT back = before;
        // Each case starts from the same place at 96 dpi, so the step to 120 is a real change
        // every time.
        ChangeDpi(96, &back);
        // 120 / 96 = 1.25.
        RECT away = Scaled(1.25);
        OffsetRect(&away, c.dx, c.dy);
        // Checks the case itself: with MONITOR_DEFAULTTONULL, null means the rectangle touches no
        // screen. On a desktop wide enough to reach it the test would otherwise prove nothing.
        ASSERT_EQ(MonitorFromRect(&away, MONITOR_DEFAULTTONULL), nullptr);
        ChangeDpi(120, &away);
        RECT now;
        GetWindowRect(dlg.m_hWnd, &now);
        EXPECT_EQ(now.right - now.left, away.right - away.left);
        EXPECT_EQ(now.bottom - now.top, away.bottom - away.top);
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        ASSERT_TRUE(GetMonitorInfoW(MonitorFromRect(&now, MONITOR_DEFAULTTONEAREST), &monitor));
        RECT inside;
        // The part inside the work area equals the whole window only if nothing sticks out, not
        // even under the taskbar.
        IntersectRect(&inside, &now, &monitor.rcWork);
        EXPECT_TRUE(SameRect(inside, now))
            << now.left << "," << now.top << " " << now.right << "," << now.bottom;
    }
}

// The names a screen reader speaks, as given to the annotation service.
class AccessibleNames : public DiaryWindowTest {
protected:
    std::string NameOf(HWND control) const {
        const auto found = fake::accessibleNames.find(control);
        // Tells a control that was never named from one given an empty name.
        return found == fake::accessibleNames.end() ? "(none)" : found->second;
    }
};

TEST_F(AccessibleNames, TheEntryIsNamedByItsDayAndTheCalendarByWhatItShows) {
    EXPECT_EQ(NameOf(calendar), "Calendar, days with entries in bold");
    EXPECT_EQ(NameOf(edit), "Entry for Tuesday 5 March 2002");
    // The name must follow the selection, not just be set once when the window opens.
    ASSERT_TRUE(ClickCalendarDay(calendar, fake::MakeTime(2026, 12, 14)));
    EXPECT_EQ(NameOf(edit), "Entry for Monday 14 December 2026");
    // Leads back to the day the window opened on, so the name is renewed by this path as well as
    // by a click in the calendar.
    Click(IDC_TODAY);
    EXPECT_EQ(NameOf(edit), "Entry for Tuesday 5 March 2002");
}

TEST_F(AccessibleNames, EveryFieldOfTheDialogsIsNamedByItsLabel) {
    // Each row gives the button that opens a dialog, its caption, the button that closes it, and
    // its fields with their names. Two fields may share one label, and the to-do list's edit takes
    // the dialog's caption.
    const struct {
        int button;
        const char* caption;
        int close;
        std::vector<std::pair<int, const char*>> fields;
    } dialogs[] = {
        {IDC_ALARM,
         "A Tamsel Alarm",
         IDC_ALARM_OK,
         {{IDC_ALARM_DATE, "Date & Time"},
          {IDC_ALARM_TIME, "Date & Time"},
          {IDC_ALARM_MESSAGE, "Alert Message"}}},
        {IDC_TODO, "A Tamsel To-Do List", IDOK, {{IDC_TODO_EDIT, "A Tamsel To-Do List"}}},
        {IDC_SETTINGS,
         "A Tamsel Diary - Settings",
         IDOK,
         {{IDC_LOAD_PATH, "Specify a Diary file to load"}}},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.caption);
        // The fields can be looked up only while the dialog is open, so the checks run inside this
        // callback.
        UseDialog(d.button, d.caption, d.close, [&](HWND dialog) {
            for (const auto& [id, name] : d.fields)
                EXPECT_EQ(NameOf(GetDlgItem(dialog, id)), name) << id;
        });
    }
    // The Find window is looked up after the command has returned, so it needs no action in a
    // modal loop.
    SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_FIND, 0);
    Pump();
    const HWND find = FindOwnWindow("Find In Diary");
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(NameOf(GetDlgItem(find, IDC_FIND_WORDS)), "Find what");
    // Queued before the command is sent: SendMessageA below does not return until the password
    // dialog has closed. The captures by reference stay valid, as the action is meant to run
    // within that call.
    RunInModalLoop([&] {
        const HWND password = FindOwnWindow("Diary Password");
        // Inside a lambda a failed ASSERT leaves only the lambda, not the test.
        ASSERT_NE(password, nullptr);
        EXPECT_EQ(NameOf(GetDlgItem(password, IDC_PASSWORD_CURRENT)), "Current password");
        EXPECT_EQ(NameOf(GetDlgItem(password, IDC_PASSWORD_NEW)), "New password");
        EXPECT_EQ(NameOf(GetDlgItem(password, IDC_PASSWORD_AGAIN)), "New password again");
        // Ends the dialog; without it the command sent below would not return.
        SendDlgItemMessageA(password, IDCANCEL, BM_CLICK, 0, 0);
    });
    SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_PASSWORD, 0);
}

TEST(LabelAsName, DropsTheMnemonicAndTheColon) {
    EXPECT_EQ(LabelAsName("Fi&nd what:"), "Find what");
    // A doubled ampersand stands for a real one in a label, so one of the two must stay, while the
    // single one in "Fi&nd" goes.
    EXPECT_EQ(LabelAsName("Date && Time:"), "Date & Time");
    // The blank after the colon must not keep the colon from being dropped.
    EXPECT_EQ(LabelAsName("Alert Message: "), "Alert Message");
    EXPECT_EQ(LabelAsName(""), "");
}

// Without the service the window works as ever.
class NoAnnotationService : public LiveMainWindow {};

TEST_F(NoAnnotationService, TheWindowWorksWithoutNames) {
    // Set before the window opens, so that the first names are refused too.
    fake::refuseAccessibleNames = true;
    Open();
    TypeInEdit("still typed");
    // Moving to another day makes the window put away the text typed for the 5th, which the next
    // line reads back.
    ASSERT_TRUE(ClickCalendarDay(calendar, fake::MakeTime(2002, 3, 9)));
    EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "still typed");
    EXPECT_TRUE(fake::accessibleNames.empty());
}

// The system's own service, as far as this system has it: a name it takes
// is the one an accessibility client reads back.
TEST(AnnotationService, ANameTakenIsReadBack) {
    // Declared first, so it is destroyed last, after the accessible object has been released.
    const ComApartment com;
    // A popup without a parent and without WS_VISIBLE, so nothing appears on the screen.
    const HWND edit = CreateWindowExW(0, L"Edit", L"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    if (!SetAccessibleNameOs(edit, L"Entry for Monday 14 December 2026")) {
        // GTEST_SKIP returns from the test, so the window has to go first.
        DestroyWindow(edit);
        GTEST_SKIP() << "this system has no annotation service; the call failed quietly";
    }
    IAccessible* object = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(edit, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(&object)),
              S_OK);
    VARIANT self;
    // CHILDID_SELF asks for the name of the object itself, not of an element inside it.
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    EXPECT_EQ(object->get_accName(self, &name), S_OK);
    // A null name is compared as empty text, so it fails with a readable message. SysFreeString
    // takes null as well, and the caller owns the string.
    EXPECT_STREQ(name ? name : L"", L"Entry for Monday 14 December 2026");
    SysFreeString(name);
    object->Release();
    DestroyWindow(edit);
}

// A high-contrast theme switched on reaches the top-level window only; the
// controls (the calendar above all, which draws the bold days) take the
// system's colours again when they are told.
class ColourChange : public DiaryWindowTest {
protected:
    static LRESULT CALLBACK CountColourChanges(HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM lParam, UINT_PTR, DWORD_PTR count) {
        // The count is this child's own element of the vector in the test. The message is passed
        // on, so the control still takes its new colours.
        if (message == WM_SYSCOLORCHANGE)
            ++*reinterpret_cast<int*>(count);
        return DefSubclassProc(hwnd, message, wParam, lParam);
    }
};

// Every child hears of it once, whichever comes first among them.
TEST_F(ColourChange, ReachesEveryChild) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(dlg.m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    ASSERT_GT(children.size(), 2u);
    ASSERT_NE(std::find(children.begin(), children.end(), calendar), children.end());
    // Sized once and never grown: the subclasses hold the addresses of its elements, which a
    // reallocation would move.
    std::vector<int> told(children.size(), 0);
    for (size_t i = 0; i < children.size(); ++i)
        SetWindowSubclass(children[i], CountColourChanges, 0,
                          reinterpret_cast<DWORD_PTR>(&told[i]));
    SendMessageW(dlg.m_hWnd, WM_SYSCOLORCHANGE, 0, 0);
    // Covers a message that was posted to a child instead of sent.
    Pump();
    for (size_t i = 0; i < children.size(); ++i) {
        // Removed before the counters go out of scope, since the window outlives them.
        RemoveWindowSubclass(children[i], CountColourChanges, 0);
        // Exactly 1: a 0 is a child left out, and a 2 is one told twice, as when one child passes
        // the message on to the others.
        EXPECT_EQ(told[i], 1) << "the child with id " << GetDlgCtrlID(children[i]);
    }
}

} // namespace
