#include "framework/Theme.h"

#include <uxtheme.h>

#include "framework/DarkControls.h"
#include "framework/Dialog.h"
#include "platform/Seams.h"

namespace {

// The title bar's dark mode: the attribute's number since Windows 10 20H1,
// and the number earlier builds of Windows 10 took.
const DWORD kDarkTitleBar = 20;
const DWORD kDarkTitleBarBefore20H1 = 19;

// The group boxes' own drawing in dark mode.
const UINT_PTR kGroupBoxSubclass = 0x7A3D;

COLORREF Ref(Rgb colour) {
    return RGB(colour.r, colour.g, colour.b);
}

Rgb FromRef(COLORREF colour) {
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

// Windows' app mode: AppsUseLightTheme 0 is dark; missing (Windows before
// 10, Wine) is light.
bool SystemAppsAreDark() {
    DWORD light = 1;
    DWORD size = sizeof light;
    return ::RegGetValueW(HKEY_CURRENT_USER,
                          L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                          L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light,
                          &size) == ERROR_SUCCESS &&
           light == 0;
}

bool IsClass(HWND window, const wchar_t* name) {
    wchar_t className[32] = L"";
    ::GetClassNameW(window, className, 32);
    return ::lstrcmpiW(className, name) == 0;
}

bool IsGroupBox(HWND window) {
    return IsClass(window, WC_BUTTONW) &&
           (::GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

LRESULT CALLBACK GroupBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR themeData) {
    CTheme& theme = *reinterpret_cast<CTheme*>(themeData);
    const bool dark = theme.GetMode() == CTheme::Mode::Dark;
    switch (message) {
    case WM_PAINT:
        if (dark) {
            PAINTSTRUCT paint;
            const HDC dc = ::BeginPaint(box, &paint);
            DrawDarkGroupBox(box, dc, theme.Colours());
            ::EndPaint(box, &paint);
            return 0;
        }
        break;
    case WM_PRINTCLIENT:
        if (dark) {
            DrawDarkGroupBox(box, reinterpret_cast<HDC>(wParam), theme.Colours());
            return 0;
        }
        break;
    case WM_SETTEXT:
    case WM_ENABLE:
    case WM_UPDATEUISTATE: {
        // The control draws itself at once on these: drawn again our way.
        const LRESULT result = ::DefSubclassProc(box, message, wParam, lParam);
        if (dark)
            ::InvalidateRect(box, nullptr, FALSE);
        return result;
    }
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(box, GroupBoxProc, kGroupBoxSubclass);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(box, message, wParam, lParam);
}

} // namespace

void CTheme::SetAppearance(Appearance appearance) {
    m_appearance = appearance;
    if (Resolve())
        RedrawOpenDialogs();
}

bool CTheme::Follow() {
    if (!Resolve())
        return false;
    RedrawOpenDialogs();
    return true;
}

CTheme::Mode CTheme::GetMode() {
    ResolveOnce();
    return m_mode;
}

const Palette& CTheme::Colours() {
    ResolveOnce();
    return m_palette;
}

void CTheme::ResolveOnce() {
    if (!m_bResolved)
        Resolve();
}

bool CTheme::Resolve() {
    const bool dark = m_appearance == Appearance::Dark ||
                      (m_appearance == Appearance::System && SystemAppsAreDark());
    COLORREF systemAccent = 0;
    const Rgb accent = AfxGetAccentColour(&systemAccent) ? FromRef(systemAccent) : kDefaultAccent;
    const Mode mode = AfxIsHighContrastOn() ? Mode::HighContrast : dark ? Mode::Dark : Mode::Light;
    const Palette palette = dark ? DarkPalette(accent) : LightPalette(accent);
    const bool changed = !m_bResolved || mode != m_mode || palette != m_palette;
    m_bResolved = true;
    if (!changed)
        return false;
    m_mode = mode;
    m_palette = palette;
    m_background.reset(::CreateSolidBrush(Ref(palette.background)));
    m_surface.reset(::CreateSolidBrush(Ref(palette.surface)));
    return true;
}

void CTheme::PrepareDialog(HWND dialog) {
    ResolveOnce();
    SetTitleBar(dialog);
    ::EnumChildWindows(
        dialog,
        [](HWND child, LPARAM theme) -> BOOL {
            reinterpret_cast<CTheme*>(theme)->PrepareControl(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
}

void CTheme::SetTitleBar(HWND window) const {
    const BOOL dark = m_mode == Mode::Dark;
    // Refused where the system has no dark title bar (Windows 7, Wine): the
    // rest of the window is dark all the same.
    if (FAILED(AfxDwmSetWindowAttribute(window, kDarkTitleBar, &dark, sizeof dark)))
        AfxDwmSetWindowAttribute(window, kDarkTitleBarBefore20H1, &dark, sizeof dark);
}

void CTheme::PrepareControl(HWND control) {
    const bool dark = m_mode == Mode::Dark;
    // The dark scroll bars and borders of Windows' own dark theme, where it has one.
    const wchar_t* const subApp = dark ? L"DarkMode_Explorer" : nullptr;
    if (IsClass(control, MONTHCAL_CLASSW)) {
        // The calendar's visual theme draws its own colours: without it, it
        // takes the palette's.
        if (dark)
            ::SetWindowTheme(control, L"", L"");
        else
            ::SetWindowTheme(control, nullptr, nullptr);
        PrepareCalendarColours(control, MCM_SETCOLOR);
    } else if (IsClass(control, DATETIMEPICK_CLASSW)) {
        ::SetWindowTheme(control, subApp, nullptr);
        PrepareCalendarColours(control, DTM_SETMCCOLOR);
    } else if (IsClass(control, WC_LISTVIEWW)) {
        // A list view asks for no brush: it is given its colours.
        const bool system = m_mode == Mode::HighContrast;
        const COLORREF ground = system ? ::GetSysColor(COLOR_WINDOW) : Ref(m_palette.surface);
        ::SetWindowTheme(control, subApp, nullptr);
        ::SendMessageW(control, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(ground));
        ::SendMessageW(control, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(ground));
        ::SendMessageW(
            control, LVM_SETTEXTCOLOR, 0,
            static_cast<LPARAM>(system ? ::GetSysColor(COLOR_WINDOWTEXT) : Ref(m_palette.text)));
        ::InvalidateRect(control, nullptr, TRUE);
    } else if (IsClass(control, WC_EDITW) || IsClass(control, WC_LISTBOXW) ||
               IsClass(control, WC_SCROLLBARW)) {
        ::SetWindowTheme(control, subApp, nullptr);
    } else if (IsGroupBox(control)) {
        ::SetWindowSubclass(control, GroupBoxProc, kGroupBoxSubclass,
                            reinterpret_cast<DWORD_PTR>(this));
    }
}

void CTheme::PrepareCalendarColours(HWND control, UINT setColour) {
    struct Part {
        int part;
        COLORREF colour;
        int systemColour;
    };
    const Palette& p = m_palette;
    // The calendar draws its title and the selected day in the title's
    // colours, and the days of the week in the title's background on the
    // days' own: the accent and the surface, both ways.
    const Part parts[] = {
        {MCSC_BACKGROUND, Ref(p.background), COLOR_WINDOW},
        {MCSC_MONTHBK, Ref(p.surface), COLOR_WINDOW},
        {MCSC_TEXT, Ref(p.text), COLOR_WINDOWTEXT},
        {MCSC_TITLEBK, Ref(p.accent), COLOR_ACTIVECAPTION},
        {MCSC_TITLETEXT, Ref(p.surface), COLOR_WINDOW},
        {MCSC_TRAILINGTEXT, Ref(p.dimmedText), COLOR_GRAYTEXT},
    };
    const bool system = m_mode == Mode::HighContrast;
    for (const Part& part : parts)
        ::SendMessageW(
            control, setColour, static_cast<WPARAM>(part.part),
            static_cast<LPARAM>(system ? ::GetSysColor(part.systemColour) : part.colour));
}

void CTheme::RedrawOpenDialogs() {
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM themeData) -> BOOL {
            if (!CDialog::IsProgramDialog(window))
                return TRUE;
            CTheme& theme = *reinterpret_cast<CTheme*>(themeData);
            theme.PrepareDialog(window);
            if (::IsWindowVisible(window)) {
                // The title bar is drawn again only when the frame changes.
                ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                                   SWP_NOACTIVATE | SWP_NOOWNERZORDER);
            }
            ::RedrawWindow(window, nullptr, nullptr,
                           RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
}

bool CTheme::CtlColor(UINT message, HDC dc, HWND control, INT_PTR& brush) {
    ResolveOnce();
    if (m_mode == Mode::HighContrast)
        return false;
    // Edits, read-only ones too (which ask as statics), and lists stand
    // raised on the dialog's ground.
    const bool raised = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX ||
                        message == WM_CTLCOLORSCROLLBAR ||
                        (message == WM_CTLCOLORSTATIC && IsClass(control, WC_EDITW));
    switch (message) {
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
        break;
    default:
        return false;
    }
    const Rgb ground = raised ? m_palette.surface : m_palette.background;
    const bool enabled = !control || ::IsWindowEnabled(control);
    ::SetTextColor(dc, Ref(enabled ? m_palette.text : m_palette.dimmedText));
    ::SetBkColor(dc, Ref(ground));
    brush = reinterpret_cast<INT_PTR>(raised ? m_surface.get() : m_background.get());
    return brush != 0;
}

bool CTheme::CustomDraw(const NMHDR& header, LRESULT& result) {
    if (header.code != NM_CUSTOMDRAW || !IsClass(header.hwndFrom, WC_BUTTONW))
        return false;
    ResolveOnce();
    return m_mode == Mode::Dark &&
           DrawDarkButton(reinterpret_cast<const NMCUSTOMDRAW&>(header), m_palette, result);
}
